#include "session/clsMRU.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace orv {

std::unique_ptr<clsMRU> gMRU;

clsMRU::clsMRU() {
    if (QCoreApplication::instance())
        MRUAppName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

bool clsMRU::AjoutMRU(const QString& Element) {
    if (Element.isEmpty()) return false;
    if (colMRU.isEmpty()) {
        colMRU.append(Element);
        return true;
    }
    if (colMRU.first() == Element) return false;
    colMRU.prepend(Element);
    // The older place of the entry, looked for from the end back to the second entry.
    for (qsizetype i = colMRU.size() - 1; i >= 1; --i) {
        if (colMRU[i] == Element) {
            colMRU.removeAt(i);
            break;
        }
    }
    return true;
}

int clsMRU::LireMRU() {
    int lus = 0;
    for (int i = 1; i <= MRUMax; ++i) {
        const QString valeur = GetSetting(MRUAppName, Section(), Cle(i), QString());
        if (valeur.isEmpty()) continue;
        colMRU.append(valeur);
        ++lus;
    }
    return lus;
}

int clsMRU::EcrireMRU() {
    int n = int(colMRU.size());
    if (n == 0) return 0;
    if (n > MRUMax) n = MRUMax;
    for (int i = 1; i <= n; ++i) SaveSetting(MRUAppName, Section(), Cle(i), colMRU[i - 1]);
    // Keys above the ones written would otherwise be read back at the next start as entries of
    // their own, duplicating one of the list's.
    for (int i = n + 1; i <= MRUMax; ++i) DeleteSetting(MRUAppName, Section(), Cle(i));
    return n;
}

}  // namespace orv
