#pragma once
// Prompts for benchmarks: nothing is shown, every question is answered No, "Save as" takes SaveAs.
#include "project/user_prompts.h"

class TSilentPrompts : public TUserPrompts {
public:
    QString SaveAs;

    void Message(const QString&) override {}
    void Information(const QString&, const QString&) override {}
    void Warning(const QString&, const QString&) override {}
    void Error(const QString&, const QString&) override {}
    TPromptAnswer Question(const QString&, bool, const QString&) override { return TPromptAnswer::No; }
    QString OpenFileName(const TFileDialogOptions&) override { return {}; }
    QString SaveFileName(const TFileDialogOptions&) override { return SaveAs; }
};
