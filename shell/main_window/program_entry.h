#pragma once
#include "variant/variant.h"

#include <QApplication>

class TUserPrompts;

// Runs the whole program for one variant; each executable's main() calls it.
int RunProgram(int argc, char** argv, const TVariant& Variant);

// The program's application object: an exception that reaches the event loop becomes an error box
// instead of ending the program.
class TOrmalixApplication : public QApplication {
public:
    TOrmalixApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* Receiver, QEvent* Event) override;
    void SetPrompts(TUserPrompts* Prompts) { FPrompts = Prompts; }

private:
    TUserPrompts* FPrompts = nullptr;
};
