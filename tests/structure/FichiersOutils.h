#pragma once
// Helpers of the tests of structure files: bytes of files, the program folder emptied of what
// these tests make there, and the structure of a database as text to compare two of them.

#include "engine/Dao.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <initializer_list>

namespace fichierstest {

// The bytes of a file ("" when there is none).
inline QByteArray Octets(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline void EcrireOctets(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
}

// Lines given as their bytes (Windows-1252: "¤" is 0xA4, "é" 0xE9), each ended by CR LF.
inline QByteArray Lignes(std::initializer_list<const char*> lignes) {
    QByteArray octets;
    for (const char* l : lignes) octets += QByteArray(l) + "\r\n";
    return octets;
}

inline QString Programme(const QString& nom) { return orv::programPath(nom); }

// The names in the program folder, hidden ones included (to see that nothing was left).
inline QStringList DossierProgramme() {
    return QDir(orv::programFolder()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Removes from the program folder what these tests make there.
inline void NettoyerProgramme() {
    QDir dossier(orv::programFolder());
    for (const QString& nom : DossierProgramme()) {
        const QString chemin = dossier.filePath(nom);
        if (QFileInfo(chemin).isDir()) QDir(chemin).removeRecursively();
        else QFile::remove(chemin);
    }
}

// The local tables of a database file as text, to compare two structures: each table, its
// fields in order (name, type, size, default), then its indexes sorted (name, fields, primary,
// unique).
inline QStringList Description(const QString& chemin) {
    engine::Database db = engine::DBEngine::Workspaces(0).OpenDatabase(chemin, false);
    QStringList out;
    for (const engine::TableDef t : db.TableDefs()) {
        if (t.Attributes() != 0) continue;
        out << QStringLiteral("table ") + t.Name();
        for (const engine::Field f : t.Fields())
            out << QStringLiteral("  champ %1 %2 %3 %4").arg(f.Name()).arg(f.Type()).arg(f.Size()).arg(f.DefaultValue());
        QStringList index;
        for (const engine::Index i : t.Indexes())
            index << QStringLiteral("  index %1 %2 %3 %4").arg(i.Name(), i.Fields()).arg(i.Primary()).arg(i.Unique());
        index.sort();
        out << index;
    }
    db.Close();
    return out;
}

}  // namespace fichierstest
