#pragma once
// Test double of the prompt service: records every box, input box, file dialog and modal dialog
// that the program shows, and answers each from a script (or with a default answer).

#include "platform/Prompts.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

namespace orvtest {

struct Shown {
    enum class Kind { Message, Input, File, Folder, Dialog };
    Kind kind;
    orv::MessageRequest message;  // for Message
    orv::InputRequest input;      // for Input
    orv::FileRequest file;        // for File
    orv::FolderRequest folder;    // for Folder
    QString dialogName;           // for Dialog: the dialog's objectName
};

class ScriptedPrompts : public orv::PromptService {
public:
    // Answers, taken in order by the boxes of their kind. When a queue is empty the message box
    // answers its default button, the input box "", the file and folder dialogs "".
    std::deque<orv::MsgResult> messageAnswers;
    std::deque<QString> inputAnswers;
    std::deque<QString> fileAnswers;
    std::deque<QString> folderAnswers;
    // Each modal dialog runs the next handler (which drives the dialog and may accept or reject
    // it); with none queued the dialog is rejected.
    std::deque<std::function<void(QDialog&)>> dialogHandlers;

    std::vector<Shown> shown;

    orv::MsgResult message(const orv::MessageRequest& request) override;
    QString input(const orv::InputRequest& request) override;
    QString file(const orv::FileRequest& request) override;
    QString folder(const orv::FolderRequest& request) override;
    int exec(QDialog& dialog) override;

    // The message boxes shown, in order.
    std::vector<orv::MessageRequest> messages() const;
    // The text of the last message box ("" when none).
    QString lastMessage() const;
    void clear() { shown.clear(); }
};

// Installs a ScriptedPrompts for the lifetime of the guard and restores the previous service.
class PromptGuard {
public:
    PromptGuard();
    ~PromptGuard();
    ScriptedPrompts& operator*() { return *prompts_; }
    ScriptedPrompts* operator->() { return prompts_; }

private:
    ScriptedPrompts* prompts_;
    std::unique_ptr<orv::PromptService> previous_;
};

}  // namespace orvtest
