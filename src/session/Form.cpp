#include "session/Form.h"

#include "platform/Prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>

namespace orv {

namespace {

// A dialog window: Esc does nothing of itself (the form's keys decide), the close box unloads.
class FormDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
};

std::vector<Form*>& loadedList() {
    static std::vector<Form*> list;
    return list;
}

std::vector<std::unique_ptr<Form>>& createdList() {
    static std::vector<std::unique_ptr<Form>> list;
    return list;
}

QPointer<QMdiArea>& mdiAreaRef() {
    static QPointer<QMdiArea> area;
    return area;
}

// Sends every key press once to the key-preview handler of the form whose window holds the
// focused control (a key press travels to the parents of its receiver; the form sees it once).
class KeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A handler that ran a modal dialog may have let an application filter be installed
        // meanwhile; the application then hands the same key press to this filter once more, at
        // once, for the same receiver: it is not a new key press (it would open the dialog again).
        const bool rappel = event == dispatched_ && watched == dispatchedTo_;
        dispatched_ = nullptr;
        dispatchedTo_ = nullptr;
        if (rappel || event->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        // A key press that its receiver left goes on to the receiver's parent: the same event,
        // already seen. A new key press may be built at the same address as the last one (Ctrl
        // then C), so the address alone does not tell.
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool propagation = event == last_ && lastReceiver_ && w == lastReceiver_->parentWidget() && key->key() == lastKey_ &&
                                 key->modifiers() == lastModifiers_;
        lastReceiver_ = w;
        if (propagation) return false;
        last_ = event;
        lastKey_ = key->key();
        lastModifiers_ = key->modifiers();
        const auto forms = Form::LoadedForms();
        for (Form* f : forms) {
            if (!f->keyPreview || !f->IsLoaded()) continue;
            QWidget* win = f->widget();
            if (w == win || win->isAncestorOf(w)) {
                const bool handled = dispatch(f, static_cast<QKeyEvent*>(event));
                // The keys of a dialog the handler ran passed here meanwhile: this key press is
                // still the one that goes on to the receiver's parents.
                last_ = event;
                lastReceiver_ = w;
                lastKey_ = key->key();
                lastModifiers_ = key->modifiers();
                dispatched_ = event;
                dispatchedTo_ = watched;
                return handled;
            }
        }
        return false;
    }
    static bool dispatch(Form* f, QKeyEvent* e);

private:
    const QEvent* last_ = nullptr;
    QPointer<QWidget> lastReceiver_;
    // The key press just handed to a form and its receiver, until the next event.
    const QEvent* dispatched_ = nullptr;
    const QObject* dispatchedTo_ = nullptr;
    int lastKey_ = 0;
    Qt::KeyboardModifiers lastModifiers_;
};

}  // namespace

// Friend access to the protected handler.
class FormKeyAccess {
public:
    static bool keyDown(Form* f, QKeyEvent* e) {
        bool handled = false;
        f->Form_KeyDown(e, handled);
        return handled;
    }
};

bool KeyPreviewFilter::dispatch(Form* f, QKeyEvent* e) {
    // Keep the form alive while its handler runs even if the handler unloads it.
    return FormKeyAccess::keyDown(f, e);
}

Form::Form(const QString& name, Kind kind) : name_(name), kind_(kind), caption_(name) {
    static bool filterInstalled = false;
    if (!filterInstalled && qApp) {
        qApp->installEventFilter(new KeyPreviewFilter());
        filterInstalled = true;
    }
}

Form::~Form() {
    auto& list = loadedList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (window_) {
        window_->removeEventFilter(this);
        if (sub_) delete sub_.data();
        else delete window_.data();
    }
}

std::vector<Form*> Form::LoadedForms() { return loadedList(); }

void Form::setMdiArea(QMdiArea* area) { mdiAreaRef() = area; }
QMdiArea* Form::mdiArea() { return mdiAreaRef().data(); }

QWidget* Form::CreateWindow() {
    if (kind_ == Kind::Dialog) {
        QWidget* owner = nullptr;
        if (QMdiArea* area = mdiArea()) owner = area->window();
        auto* d = new FormDialog(owner);
        d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        return d;
    }
    return new QWidget();
}

void Form::Load() {
    if (window_ || loading_) return;
    loading_ = true;
    QWidget* w = CreateWindow();
    window_ = w;
    w->setObjectName(name_);
    w->setWindowTitle(caption_);
    w->installEventFilter(this);
    loadedList().push_back(this);
    if (kind_ == Kind::MdiChild && mdiArea()) {
        sub_ = mdiArea()->addSubWindow(w);
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        sub_->installEventFilter(this);
        connect(mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* s) {
            if (s && s == sub_ && !loading_) Form_Activate();
        });
    }
    CreateControls(w);
    // The frame of a child window holds the window at the size its controls were given (or, given
    // none, the size its layout asks for), never smaller than what shows every control: framed
    // before its controls existed, it would open collapsed to its title bar.
    if (sub_) {
        const QSize interieur = (w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint()).expandedTo(w->minimumSizeHint());
        const QMargins cadre = sub_->contentsMargins();
        w->resize(interieur);
        sub_->resize(interieur.width() + cadre.left() + cadre.right(), interieur.height() + cadre.top() + cadre.bottom());
    }
    loading_ = false;
    Form_Load();
    // A child window of the main window shows as soon as it loads.
    if (kind_ == Kind::MdiChild && window_) {
        if (sub_) {
            sub_->show();
            // The work area places a new child beside the others; one that would then reach past
            // the work area's edge is moved back inside it (to its top left corner at the most).
            if (QWidget* zone = sub_->parentWidget()) {
                const QRect r = sub_->geometry();
                sub_->move(std::max(0, std::min(r.x(), zone->width() - r.width())), std::max(0, std::min(r.y(), zone->height() - r.height())));
            }
        } else {
            window_->show();
        }
    }
    emit loaded();
}

QWidget* Form::widget() {
    Load();
    return window_.data();
}

QDialog* Form::dialog() { return qobject_cast<QDialog*>(widget()); }

void Form::Show() {
    Load();
    if (!window_) return;
    QWidget* frame = sub_ ? static_cast<QWidget*>(sub_.data()) : window_.data();
    frame->show();
    frame->raise();
    if (sub_ && mdiArea()) {
        if (mdiArea()->activeSubWindow() == sub_) Form_Activate();
        else mdiArea()->setActiveSubWindow(sub_);
    } else {
        window_->activateWindow();
    }
}

int Form::ShowModal() {
    Load();
    QDialog* d = qobject_cast<QDialog*>(window_.data());
    if (!d) return 0;
    return prompts().exec(*d);
}

void Form::Hide() {
    if (!window_) return;
    if (sub_) sub_->hide();
    window_->hide();
    if (auto* d = qobject_cast<QDialog*>(window_.data()); d && d->isModal()) d->done(QDialog::Rejected);
}

bool Form::Unload() {
    if (!window_) {
        // A created instance that was never loaded goes away as well.
        releaseCreated();
        return true;
    }
    if (unloading_) return false;
    bool cancel = false;
    {
        // An unload handling that fails leaves the window loaded, and a later unload runs again.
        unloading_ = true;
        struct Fin {
            bool& b;
            ~Fin() { b = false; }
        } fin{unloading_};
        Form_Unload(cancel);
    }
    if (cancel) return false;
    destroyWindow();
    emit unloaded();
    releaseCreated();
    return true;
}

void Form::releaseCreated() {
    if (!ownedByRegistry_) return;
    auto& created = createdList();
    auto it = std::find_if(created.begin(), created.end(), [this](const auto& p) { return p.get() == this; });
    if (it != created.end()) {
        it->release();
        created.erase(it);
        deleteLater();
    }
}

void Form::destroyWindow() {
    auto& list = loadedList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    QPointer<QWidget> w = window_;
    QPointer<QMdiSubWindow> s = sub_;
    window_ = nullptr;
    sub_ = nullptr;
    if (w) {
        w->removeEventFilter(this);
        if (auto* d = qobject_cast<QDialog*>(w.data())) {
            if (d->isVisible()) d->done(QDialog::Rejected);
        }
        w->hide();
    }
    if (s) {
        s->removeEventFilter(this);
        s->hide();
        if (QMdiArea* area = mdiArea()) area->removeSubWindow(s);
        s->deleteLater();
    }
    if (w) w->deleteLater();
    ReleaseControls();
}

QString Form::Caption() const { return caption_; }

void Form::setCaption(const QString& caption) {
    caption_ = caption;
    if (window_) window_->setWindowTitle(caption);
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.data() || (sub_ && watched == sub_.data())) {
        switch (event->type()) {
            case QEvent::Close:
                // The close box: the unload decides whether the window goes.
                if (!unloading_ && window_) {
                    event->ignore();
                    Unload();
                    return true;
                }
                break;
            case QEvent::Resize:
                if (watched == window_.data() && !loading_) Form_Resize();
                break;
            case QEvent::WindowActivate:
                if (!sub_ && watched == window_.data() && !loading_) Form_Activate();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void registerCreated(std::unique_ptr<Form> form) { createdList().push_back(std::move(form)); }

}  // namespace orv
