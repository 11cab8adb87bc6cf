#pragma once
// Databases made through the engine for the shell tests, and a second process holding one open.

#include "ShellFixture.h"

#include "engine/DaoImpl.h"

#include <QProcess>

namespace shelltest {

struct IndexModele {
    QString name;
    QString fields;
    bool primary;
    bool unique;
};
struct TableModele {
    QString name;
    std::vector<IndexModele> indexes;
};

// A database with the given tables (fields Id Long and Nom Text 50) and indexes.
inline void MakeDatabase(const QString& path, const std::vector<TableModele>& tables) {
    engine::Database db = engine::DBEngine::Workspaces(0).CreateDatabase(path, engine::dbLangGeneral, engine::dbVersion40);
    for (const auto& t : tables) {
        engine::TableDef td = db.CreateTableDef(t.name);
        td.Fields().Append(td.CreateField("Id", engine::dbLong));
        td.Fields().Append(td.CreateField("Nom", engine::dbText, 50));
        for (const auto& i : t.indexes) {
            engine::Index idx = td.CreateIndex(i.name);
            idx.setFields(i.fields);
            idx.setPrimary(i.primary);
            idx.setUnique(i.unique);
            td.Indexes().Append(idx);
        }
        db.TableDefs().Append(td);
    }
    db.Close();
}

// Index names of each table, with "P" / "U" marks: {"T1": {"PK P U"}, ...}.
inline std::map<QString, QStringList> IndexesOf(const QString& path) {
    std::map<QString, QStringList> out;
    engine::Database db = engine::DBEngine::Workspaces(0).OpenDatabase(path, false);
    for (const engine::TableDef t : db.TableDefs()) {
        if (t.Attributes() != 0 && !t.Name().startsWith("MSys", Qt::CaseSensitive)) continue;
        QStringList names;
        for (const engine::Index i : t.Indexes())
            names << i.Name() + (i.Primary() ? " P" : "") + (i.Unique() ? " U" : "");
        names.sort();
        out[t.Name()] = names;
    }
    db.Close();
    return out;
}

// Runs SQL on a database of ours (rows for the tests; the record sets come later).
inline void Sql(const QString& path, const QString& sql) {
    engine::Database db = engine::DBEngine::Workspaces(0).OpenDatabase(path, false);
    db.impl()->conn().exec(sql);
    db.Close();
}
inline qint64 Rows(const QString& path, const QString& table) {
    engine::Database db = engine::DBEngine::Workspaces(0).OpenDatabase(path, false);
    const qint64 n = db.impl()->conn().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong();
    db.Close();
    return n;
}

// A link in `path` to the table `source` of the database `other`.
inline void Link(const QString& path, const QString& name, const QString& other, const QString& source) {
    engine::Database db = engine::DBEngine::Workspaces(0).OpenDatabase(path, true);
    engine::TableDef t = db.CreateTableDef(name);
    t.setConnect(QStringLiteral(";DATABASE=") + other);
    t.setSourceTableName(source);
    db.TableDefs().Append(t);
    db.Close();
}

inline QByteArray Bytes(const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A second process that holds a database open until it is destroyed.
class Holder {
public:
    Holder(const QString& path, bool exclusive) {
        process.start(QStringLiteral(ORV_TEST_HELPER), {"hold", path, exclusive ? "exclusive" : "shared", "60"});
        process.waitForStarted();
        while (process.state() == QProcess::Running && !process.canReadLine()) process.waitForReadyRead(5000);
        line = QString::fromUtf8(process.readLine()).trimmed();
    }
    ~Holder() {
        process.kill();
        process.waitForFinished();
    }
    bool ready() const { return line == "ready"; }
    QString line;

private:
    QProcess process;
};

}  // namespace shelltest
