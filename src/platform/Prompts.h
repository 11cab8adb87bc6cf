#pragma once
// The one service through which every message box, input box, file dialog and modal dialog of
// the program is shown. The real service shows Qt dialogs; tests install a scripted double that
// records what was shown and answers from a script.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QFileDialog;
class QWidget;

namespace orv {

// Buttons, icons and answers of a message box, numbered as the classic message-box API does.
enum class MsgButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The program's title, shown by every box that names no title of its own.
inline const QString kTitreProgramme = QStringLiteral("OrvaneDB");

struct MessageRequest {
    QString text;
    QString title = kTitreProgramme;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 0;  // 0 = first button, 1 = second, 2 = third
};

struct InputRequest {
    QString prompt;
    QString title = kTitreProgramme;
    QString defaultText;
};

// A file dialog. `filter` is written "Description|pattern;pattern|Description|pattern".
struct FileRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString directory;
    QString fileName;
    QString filter;
    int filterIndex = 1;        // 1-based, the filter selected at first
    bool mustExist = true;      // open: the file must exist
    bool confirmOverwrite = true;  // save: ask before replacing
};

struct FolderRequest {
    QString title;
    QString directory;
};

class PromptService {
public:
    virtual ~PromptService() = default;
    virtual MsgResult message(const MessageRequest& request) = 0;
    // The text typed, or "" when the user cancels (as an input box answers).
    virtual QString input(const InputRequest& request) = 0;
    // The chosen full path, or "" when the user cancels.
    virtual QString file(const FileRequest& request) = 0;
    virtual QString folder(const FolderRequest& request) = 0;
    // Runs a modal dialog of the program and returns its result code.
    virtual int exec(QDialog& dialog) = 0;
};

// The service in use (the Qt one unless a test installed another).
PromptService& prompts();
// Installs a service; returns the previous one. Passing nullptr restores the Qt service.
std::unique_ptr<PromptService> setPrompts(std::unique_ptr<PromptService> service);

// Convenience: a message box through the service in use.
MsgResult MsgBox(const QString& text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                 const QString& title = kTitreProgramme, int defaultButton = 0);
QString InputBox(const QString& prompt, const QString& title = kTitreProgramme, const QString& defaultText = {});

// Line break of the program's messages (carriage return, line feed).
inline const QString vbCrLf = QStringLiteral("\r\n");

// The Qt implementation: QMessageBox, QInputDialog, QFileDialog, QDialog::exec.
class QtPromptService : public PromptService {
public:
    MsgResult message(const MessageRequest& request) override;
    QString input(const InputRequest& request) override;
    QString file(const FileRequest& request) override;
    QString folder(const FolderRequest& request) override;
    int exec(QDialog& dialog) override;
};

// Turns a filter written "Desc|a;b|Desc2|c" into the file dialog's name filters, one per entry:
// its description followed by its patterns in the dialog's own form, "Desc (a b)". The dialog is
// set to show each description as it is written, once, and never its patterns besides: "Fichiers
// texte (*.txt;*.csv)" stays as it reads, "Bases Quen'Lar" shows without patterns. The pattern
// "*.*" (every file) becomes "*", which also takes the names without an extension. A description
// left without patterns at the end of the text is dropped.
QStringList qtFilters(const QString& filter);

// Sets a file dialog up for a request: our own dialog (not the desktop's, which shows the
// descriptions its own way), the filters as qtFilters makes them, the first filter, the folder,
// the title, the proposed file and the open or save mode.
void prepareFileDialog(QFileDialog& dialog, const FileRequest& request);

}  // namespace orv
