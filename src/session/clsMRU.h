#pragma once
// The list of the database files used most recently, newest first, kept between runs in the
// per-user settings store (one value per entry, keys "01", "02", … in section "MRU" & MRUNom).

#include <QString>
#include <QStringList>
#include <memory>

namespace orv {

class clsMRU {
public:
    clsMRU();

    // Full paths of databases, newest first. Not limited to MRUMax: additions during a run make it
    // grow, and only its first MRUMax entries are stored.
    QStringList colMRU;
    // The most entries read from and written to the settings store.
    qint16 MRUMax = 9;
    // Suffix of the settings section: the section is "MRU" followed by it.
    QString MRUNom;
    // Application under which the list is stored (the executable's name unless set).
    QString MRUAppName;

    // Puts Element at the head of the list (removing its older place); true when the list changed.
    // Paths are compared exactly, case included.
    bool AjoutMRU(const QString& Element);
    // Appends the stored entries to the list; returns how many it appended.
    int LireMRU();
    // Stores the first MRUMax entries under "01", "02", … and removes the stored keys above them;
    // returns how many it wrote.
    int EcrireMRU();

private:
    QString Section() const { return QStringLiteral("MRU") + MRUNom; }
    static QString Cle(int position) { return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0')); }
};

// The list of recently used databases, created by Main.
extern std::unique_ptr<clsMRU> gMRU;

}  // namespace orv
