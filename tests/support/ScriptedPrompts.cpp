#include "support/ScriptedPrompts.h"

namespace orvtest {

namespace {
orv::MsgResult defaultAnswer(const orv::MessageRequest& r) {
    using orv::MsgButtons;
    using orv::MsgResult;
    std::vector<MsgResult> order;
    switch (r.buttons) {
        case MsgButtons::OK: order = {MsgResult::OK}; break;
        case MsgButtons::OKCancel: order = {MsgResult::OK, MsgResult::Cancel}; break;
        case MsgButtons::AbortRetryIgnore: order = {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore}; break;
        case MsgButtons::YesNoCancel: order = {MsgResult::Yes, MsgResult::No, MsgResult::Cancel}; break;
        case MsgButtons::YesNo: order = {MsgResult::Yes, MsgResult::No}; break;
        case MsgButtons::RetryCancel: order = {MsgResult::Retry, MsgResult::Cancel}; break;
    }
    const int i = std::clamp(r.defaultButton, 0, int(order.size()) - 1);
    return order[i];
}
}  // namespace

orv::MsgResult ScriptedPrompts::message(const orv::MessageRequest& request) {
    Shown s{Shown::Kind::Message, request, {}, {}, {}, {}};
    shown.push_back(s);
    if (messageAnswers.empty()) return defaultAnswer(request);
    const auto answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::input(const orv::InputRequest& request) {
    Shown s{Shown::Kind::Input, {}, request, {}, {}, {}};
    shown.push_back(s);
    if (inputAnswers.empty()) return {};
    const QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::file(const orv::FileRequest& request) {
    Shown s{Shown::Kind::File, {}, {}, request, {}, {}};
    shown.push_back(s);
    if (fileAnswers.empty()) return {};
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::folder(const orv::FolderRequest& request) {
    Shown s{Shown::Kind::Folder, {}, {}, {}, request, {}};
    shown.push_back(s);
    if (folderAnswers.empty()) return {};
    const QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

int ScriptedPrompts::exec(QDialog& dialog) {
    Shown s{Shown::Kind::Dialog, {}, {}, {}, {}, dialog.objectName()};
    shown.push_back(s);
    dialog.setResult(QDialog::Rejected);
    if (!dialogHandlers.empty()) {
        auto handler = std::move(dialogHandlers.front());
        dialogHandlers.pop_front();
        dialog.show();
        handler(dialog);
        dialog.hide();
    }
    return dialog.result();
}

std::vector<orv::MessageRequest> ScriptedPrompts::messages() const {
    std::vector<orv::MessageRequest> out;
    for (const auto& s : shown)
        if (s.kind == Shown::Kind::Message) out.push_back(s.message);
    return out;
}

QString ScriptedPrompts::lastMessage() const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->kind == Shown::Kind::Message) return it->message.text;
    return {};
}

PromptGuard::PromptGuard() {
    auto p = std::make_unique<ScriptedPrompts>();
    prompts_ = p.get();
    previous_ = orv::setPrompts(std::move(p));
}

PromptGuard::~PromptGuard() { orv::setPrompts(std::move(previous_)); }

}  // namespace orvtest
