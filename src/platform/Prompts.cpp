#include "platform/Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace orv {

namespace {
std::unique_ptr<PromptService>& current() {
    static std::unique_ptr<PromptService> service = std::make_unique<QtPromptService>();
    return service;
}

QWidget* parentWindow() { return QApplication::activeWindow(); }
}  // namespace

PromptService& prompts() { return *current(); }

std::unique_ptr<PromptService> setPrompts(std::unique_ptr<PromptService> service) {
    if (!service) service = std::make_unique<QtPromptService>();
    std::swap(current(), service);
    return service;
}

MsgResult MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title, int defaultButton) {
    MessageRequest r;
    r.text = text;
    r.buttons = buttons;
    r.icon = icon;
    r.title = title.isEmpty() ? kTitreProgramme : title;
    r.defaultButton = defaultButton;
    return prompts().message(r);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    InputRequest r;
    r.prompt = prompt;
    r.title = title.isEmpty() ? kTitreProgramme : title;
    r.defaultText = defaultText;
    return prompts().input(r);
}

QStringList qtFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            if (pattern.isEmpty()) continue;
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        // The dialog reads the patterns from the last brackets and, told to hide them, shows what
        // stands before them: the description as it is written.
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

void prepareFileDialog(QFileDialog& dialog, const FileRequest& r) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setWindowTitle(r.title);
    if (!r.directory.isEmpty()) dialog.setDirectory(r.directory);
    dialog.setNameFilters(qtFilters(r.filter));
    const QStringList filters = dialog.nameFilters();
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dialog.selectNameFilter(filters[r.filterIndex - 1]);
    if (r.kind == FileRequest::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
    }
    if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
}

MsgResult QtPromptService::message(const MessageRequest& r) {
    QMessageBox box(parentWindow());
    box.setWindowTitle(r.title);
    box.setText(QString(r.text).replace(vbCrLf, QStringLiteral("\n")));
    switch (r.icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    struct B { QMessageBox::StandardButton std; MsgResult result; QString caption; };
    std::vector<B> buttons;
    switch (r.buttons) {
        case MsgButtons::OK: buttons = {{QMessageBox::Ok, MsgResult::OK, "OK"}}; break;
        case MsgButtons::OKCancel: buttons = {{QMessageBox::Ok, MsgResult::OK, "OK"}, {QMessageBox::Cancel, MsgResult::Cancel, "Annuler"}}; break;
        case MsgButtons::AbortRetryIgnore:
            buttons = {{QMessageBox::Abort, MsgResult::Abort, "&Abandonner"}, {QMessageBox::Retry, MsgResult::Retry, "&Réessayer"}, {QMessageBox::Ignore, MsgResult::Ignore, "&Ignorer"}};
            break;
        case MsgButtons::YesNoCancel:
            buttons = {{QMessageBox::Yes, MsgResult::Yes, "&Oui"}, {QMessageBox::No, MsgResult::No, "&Non"}, {QMessageBox::Cancel, MsgResult::Cancel, "Annuler"}};
            break;
        case MsgButtons::YesNo: buttons = {{QMessageBox::Yes, MsgResult::Yes, "&Oui"}, {QMessageBox::No, MsgResult::No, "&Non"}}; break;
        case MsgButtons::RetryCancel: buttons = {{QMessageBox::Retry, MsgResult::Retry, "&Réessayer"}, {QMessageBox::Cancel, MsgResult::Cancel, "Annuler"}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const auto& b : buttons) set |= b.std;
    box.setStandardButtons(set);
    for (const auto& b : buttons) box.button(b.std)->setText(b.caption);
    const int def = std::clamp(r.defaultButton, 0, int(buttons.size()) - 1);
    box.setDefaultButton(buttons[def].std);
    if (r.buttons == MsgButtons::OK || r.buttons == MsgButtons::OKCancel || r.buttons == MsgButtons::YesNoCancel ||
        r.buttons == MsgButtons::RetryCancel)
        box.setEscapeButton(buttons.back().std);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& b : buttons)
        if (b.std == clicked) return b.result;
    // Closed without a button: the answer a close box gives.
    if (r.buttons == MsgButtons::YesNo) return MsgResult::No;
    if (r.buttons == MsgButtons::AbortRetryIgnore) return MsgResult::Abort;
    return buttons.back().result;
}

QString QtPromptService::input(const InputRequest& r) {
    bool ok = false;
    const QString text = QInputDialog::getText(parentWindow(), r.title, r.prompt, QLineEdit::Normal, r.defaultText, &ok);
    return ok ? text : QString();
}

QString QtPromptService::file(const FileRequest& r) {
    QFileDialog dialog(parentWindow());
    prepareFileDialog(dialog, r);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString QtPromptService::folder(const FolderRequest& r) {
    return QFileDialog::getExistingDirectory(parentWindow(), r.title, r.directory);
}

int QtPromptService::exec(QDialog& dialog) { return dialog.exec(); }

}  // namespace orv
