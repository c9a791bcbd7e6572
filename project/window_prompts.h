#pragma once
// The questions and messages the evaluation windows and dialogs put to the user, behind one
// interface so that tests answer them and the program shows message boxes.
#include <string>

enum class TPromptAnswer { Yes, No, Cancel };

class TWindowPrompts {
public:
    virtual ~TWindowPrompts() = default;
    virtual void Warning(const std::string& Text) = 0;  // warning box with one OK button
    virtual void Error(const std::string& Text) = 0;
    virtual TPromptAnswer Confirm(const std::string& Text) = 0;  // Yes / No / Cancel
};
