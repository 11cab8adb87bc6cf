#pragma once
// Shared set-up of the structure benchmarks: the program folder in a temporary folder, and a
// prompt service that nobody answers: every box is printed (but the one a run expects) and
// answered with its default button, the input box gives the answer set beforehand.

#include "platform/Prompts.h"

#include <QDialog>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace bench {

class PrintedPrompts : public orv::PromptService {
public:
    orv::MsgResult message(const orv::MessageRequest& r) override {
        last = r.text;
        if (r.text != expected) {
            std::printf("  (box: %s)\n", qPrintable(r.text));
            ++shown;
        }
        return r.buttons == orv::MsgButtons::YesNo ? orv::MsgResult::Yes : orv::MsgResult::OK;
    }
    QString input(const orv::InputRequest&) override { return answer; }
    QString file(const orv::FileRequest&) override { return {}; }
    QString folder(const orv::FolderRequest&) override { return {}; }
    int exec(QDialog&) override { return 0; }

    QString expected;  // the text of a box that is not printed
    QString answer;    // of the input box
    QString last;      // the text of the last box
    int shown = 0;     // the boxes printed
};

// Makes `dir`/programme the program folder and installs the prompts; returns them.
inline PrintedPrompts* structureSetUp(const QTemporaryDir& dir) {
    qputenv("ORVANEDB_HOME", dir.filePath(QStringLiteral("programme")).toLocal8Bit());
    auto prompts = std::make_unique<PrintedPrompts>();
    PrintedPrompts* installed = prompts.get();
    orv::setPrompts(std::move(prompts));
    return installed;
}

}  // namespace bench
