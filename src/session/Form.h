#pragma once
// Windows of the program. A Form is an object whose public state lives as long as the object,
// while its window (the widget and every control on it) exists only between Load and Unload:
// unloading destroys the controls, and the next use of the form loads it again, with the same
// public state. Each window class has one program-wide default instance (Default<T>()); some
// callers create further instances (Create<T>()), which are destroyed when unloaded.
//
// The window's events reach the form's handlers: load, unload (which may be refused), activation,
// resize and, with key preview, every key before the focused control.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QMdiSubWindow>
#include <QWidget>

class QKeyEvent;
class QMdiArea;

namespace orv {

class Form : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        MdiChild,  // a child window of the main window
        Dialog,    // a dialog, shown modally or not
        TopLevel,  // a window of its own (the main window)
        Hidden,    // a holder window that is never shown
    };

    // `name` is the window's name (also the objectName of its widget).
    Form(const QString& name, Kind kind);
    ~Form() override;

    const QString& Name() const { return name_; }
    Kind kind() const { return kind_; }
    bool IsLoaded() const { return window_ != nullptr; }

    // Loads the window when it is not loaded (creating its widget and running Form_Load).
    void Load();
    // Loads and shows the window without waiting; a shown window comes to the front.
    void Show();
    // Loads and shows the window modally; returns when it is hidden or unloaded.
    int ShowModal();
    void Hide();
    // Runs the unload handling; when it does not refuse, destroys the window and its controls.
    // Returns false when the unload was refused. A created instance is destroyed afterwards, also
    // when it was never loaded.
    bool Unload();

    // The window widget (loads the form first). For a dialog it is a QDialog.
    QWidget* widget();
    QDialog* dialog();
    // The sub-window that frames an MDI child, or nullptr.
    QMdiSubWindow* subWindow() const { return sub_; }

    QString Caption() const;
    void setCaption(const QString& caption);

    bool keyPreview = false;

    // Every loaded form, in loading order.
    static std::vector<Form*> LoadedForms();
    // Where MDI children open (set by the main window); nullptr shows them as top-level windows.
    static void setMdiArea(QMdiArea* area);
    static QMdiArea* mdiArea();

signals:
    void loaded();
    void unloaded();

protected:
    // Creates the window widget; the default makes a QDialog for a dialog, a QWidget otherwise.
    virtual QWidget* CreateWindow();
    // Builds the controls on the window (`window` is the fresh widget).
    virtual void CreateControls(QWidget* window) = 0;
    // Dropping the pointers to the controls: called after the window was destroyed.
    virtual void ReleaseControls() {}
    virtual void Form_Load() {}
    // Return true in `cancel` to keep the window.
    virtual void Form_Unload(bool& cancel) {}
    virtual void Form_Activate() {}
    virtual void Form_Resize() {}
    // Key preview: the form sees each key first; set `handled` to keep it from the control.
    virtual void Form_KeyDown(QKeyEvent* event, bool& handled) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void destroyWindow();
    // A created instance leaves the registry and is deleted later.
    void releaseCreated();

    QString name_;
    Kind kind_;
    QString caption_;
    QPointer<QWidget> window_;
    QPointer<QMdiSubWindow> sub_;
    bool loading_ = false;
    bool unloading_ = false;
    bool ownedByRegistry_ = false;

    template <class T> friend T* Create();
    friend class FormKeyAccess;
    friend void destroyUnloaded(Form* form);
};

// The default instance of a window class, created on first use; it lives until the program ends.
template <class T>
T& Default() {
    static T* instance = new T();
    return *instance;
}

void registerCreated(std::unique_ptr<Form> form);

// A new instance of a window class. It is destroyed after it is unloaded.
template <class T>
T* Create() {
    auto form = std::make_unique<T>();
    T* raw = form.get();
    raw->ownedByRegistry_ = true;
    registerCreated(std::move(form));
    return raw;
}

}  // namespace orv
