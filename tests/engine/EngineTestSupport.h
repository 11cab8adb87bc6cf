#pragma once
// Shared pieces of the engine tests: a temporary folder, a small database, the error number of a
// call, a second process holding a database, and raw writes of records.

#include "engine/Dao.h"
#include "engine/DaoImpl.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Readable failures for texts and values.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QVariant& v, std::ostream* os) { *os << v.typeName() << " " << v.toString().toStdString(); }

namespace enginetest {

using namespace engine;

// The error number a call raises, 0 when it raises none.
inline int errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EngineError& e) {
        EXPECT_FALSE(e.description().isEmpty());
        return e.number();
    }
    return 0;
}

inline QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline Workspace ws() { return DBEngine::Workspaces(0); }

// Adds a field to a table definition and returns it.
inline Field addField(TableDef& t, const QString& name, int type, int size = 0, const QString& defaultValue = {}) {
    Field f = t.CreateField(name, type, size);
    if (!defaultValue.isEmpty()) f.setDefaultValue(defaultValue);
    t.Fields().Append(f);
    return f;
}

inline Index addIndex(TableDef& t, const QString& name, const QString& fields, bool primary, bool unique) {
    Index i = t.CreateIndex(name);
    i.setFields(fields);
    i.setPrimary(primary);
    i.setUnique(unique);
    t.Indexes().Append(i);
    return i;
}

// Clients(ID Long, Nom Text 50, Ville Text 30) with the primary key PrimaryKey on ID.
inline void addClients(Database& db) {
    TableDef t = db.CreateTableDef(QStringLiteral("Clients"));
    addField(t, QStringLiteral("ID"), dbLong);
    addField(t, QStringLiteral("Nom"), dbText, 50);
    addField(t, QStringLiteral("Ville"), dbText, 30);
    addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("+ID"), true, true);
    db.TableDefs().Append(t);
}

// Runs SQL on a database's own connection, as the record writes of the engine will.
inline void exec(const Database& db, const QString& sql) { db.impl()->conn().exec(sql); }

inline qint64 count(const Database& db, const QString& table) {
    return db.impl()->conn().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong();
}

class TempFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // A new database with the Clients table, closed.
    QString makeDatabase(const QString& name = QStringLiteral("Base.mdb")) {
        const QString p = path(name);
        Database db = ws().CreateDatabase(p, dbLangGeneral, dbVersion40);
        addClients(db);
        db.Close();
        return p;
    }
};

// A second process that opens a database and holds it until it is released (or killed).
class Holder {
public:
    // `recordset`: the SQL or table of a record set the process keeps open meanwhile.
    Holder(const QString& path, bool exclusive, const QString& recordset = {}) {
        QStringList args = {QStringLiteral("hold"), path, exclusive ? QStringLiteral("exclusive") : QStringLiteral("shared"), QStringLiteral("stdin")};
        if (!recordset.isEmpty()) args << recordset;
        process_.start(QStringLiteral(ORV_TEST_HELPER), args);
        process_.waitForStarted();
        process_.waitForReadyRead(10000);
        line_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~Holder() {
        if (process_.state() != QProcess::NotRunning) release();
    }
    bool ready() const { return line_ == QLatin1String("ready"); }
    const QString& firstLine() const { return line_; }
    void release() {
        process_.write("close\n");
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    // Ends the process without letting it close anything, as a crash would.
    void kill() {
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
    QString line_;
};

// What a second process gets when it opens the database: 0 or the error number.
inline int openInOtherProcess(const QString& path, bool exclusive) {
    QProcess p;
    p.start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("open"), path, exclusive ? QStringLiteral("exclusive") : QStringLiteral("shared")});
    p.waitForFinished(10000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() == 0) return 0;
    return out.section(QLatin1String("error "), 1).trimmed().toInt();
}

}  // namespace enginetest
