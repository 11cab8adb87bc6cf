#include "engine/Catalogue.h"

#include "engine/Connection.h"
#include "engine/Dao.h"
#include "engine/Ddl.h"
#include "engine/Errors.h"

#include <QHash>
#include <algorithm>

namespace engine::detail {

namespace {

constexpr const char* kFormatName = "OrvaneDB";
constexpr int kFormatVersion = 1;

struct SysColumn {
    const char* name;
    int type;
    int size;
    const char* sql;  // the column's SQLite definition
};

struct SysTable {
    const char* name;
    std::vector<SysColumn> columns;
};

const std::vector<SysTable>& layout() {
    static const std::vector<SysTable> tables = {
        {"MSysInfo", {{"Property", dbText, 64, "TEXT NOT NULL PRIMARY KEY"}, {"Value", dbMemo, 0, "TEXT"}}},
        {"MSysTables",
         {{"Id", dbLong, 4, "INTEGER PRIMARY KEY"},
          {"Name", dbText, 64, "TEXT NOT NULL"},
          {"Attributes", dbLong, 4, "INTEGER NOT NULL DEFAULT 0"},
          {"Connect", dbMemo, 0, "TEXT"},
          {"SourceTableName", dbText, 64, "TEXT"}}},
        {"MSysColumns",
         {{"Id", dbLong, 4, "INTEGER PRIMARY KEY"},
          {"TableId", dbLong, 4, "INTEGER NOT NULL"},
          {"Name", dbText, 64, "TEXT NOT NULL"},
          {"Ordinal", dbLong, 4, "INTEGER NOT NULL"},
          {"Type", dbInteger, 2, "INTEGER NOT NULL"},
          {"Size", dbLong, 4, "INTEGER NOT NULL"},
          {"DefaultValue", dbMemo, 0, "TEXT"},
          {"Required", dbBoolean, 1, "INTEGER NOT NULL"},
          {"AllowZeroLength", dbBoolean, 1, "INTEGER NOT NULL"},
          {"Attributes", dbLong, 4, "INTEGER NOT NULL"}}},
        {"MSysIndexes",
         {{"Id", dbLong, 4, "INTEGER PRIMARY KEY"},
          {"TableId", dbLong, 4, "INTEGER NOT NULL"},
          {"Name", dbText, 64, "TEXT NOT NULL"},
          {"Fields", dbMemo, 0, "TEXT NOT NULL"},
          {"IsPrimary", dbBoolean, 1, "INTEGER NOT NULL"},
          {"IsUnique", dbBoolean, 1, "INTEGER NOT NULL"},
          {"SqliteName", dbText, 64, "TEXT"}}},
        {"MSysQueries",
         {{"Id", dbLong, 4, "INTEGER PRIMARY KEY"}, {"Name", dbText, 64, "TEXT NOT NULL"}, {"SQL", dbMemo, 0, "TEXT NOT NULL"}}},
    };
    return tables;
}

qint64 flag(bool b) { return b ? -1 : 0; }

}  // namespace

Catalogue::Catalogue(Connection& connection, const QString& schema) : c_(connection), schema_(schema) {}

QString Catalogue::table(const char* name) const { return quoteName(schema_) + QLatin1Char('.') + quoteName(QLatin1String(name)); }

const QStringList& Catalogue::systemTables() {
    static const QStringList names = [] {
        QStringList n;
        for (const auto& t : layout()) n << QLatin1String(t.name);
        return n;
    }();
    return names;
}

void Catalogue::create(const QString& locale) {
    for (const auto& t : layout()) {
        QStringList columns;
        for (const auto& col : t.columns) columns << quoteName(QLatin1String(col.name)) + QLatin1Char(' ') + QLatin1String(col.sql);
        c_.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table(t.name), columns.join(QStringLiteral(", "))));
    }
    addRowIndexes();
    Statement info(c_, QStringLiteral("INSERT INTO %1 (Property, Value) VALUES (?1, ?2)").arg(table("MSysInfo")));
    const std::pair<QString, QString> properties[] = {
        {QStringLiteral("Format"), QLatin1String(kFormatName)},
        {QStringLiteral("Version"), QString::number(kFormatVersion)},
        {QStringLiteral("Locale"), locale},
    };
    for (const auto& [key, value] : properties) {
        info.bind(1, key).bind(2, value).run();
        info.reset();
    }
    for (const auto& t : layout()) {
        TableData d;
        d.name = QLatin1String(t.name);
        d.attributes = dbSystemObject;
        int ordinal = 0;
        for (const auto& col : t.columns) {
            FieldData f;
            f.name = QLatin1String(col.name);
            f.type = col.type;
            f.size = col.size;
            f.ordinal = ordinal++;
            f.required = QByteArray(col.sql).contains("NOT NULL") || QByteArray(col.sql).contains("PRIMARY KEY");
            f.attributes = fieldAttributes(col.type, QByteArray(col.sql) == "INTEGER PRIMARY KEY" ? dbAutoIncrField : 0);
            d.fields.push_back(f);
        }
        insertTable(d);
    }
}

void Catalogue::verify() {
    // Reading the schema also finds a damaged file (raised as 3049 by the connection).
    Statement s(c_, QStringLiteral("SELECT count(*) FROM %1.sqlite_schema WHERE type = 'table' AND name IN (%2)")
                        .arg(quoteName(schema_), [] {
                            QStringList q;
                            for (const auto& n : systemTables()) q << quoteText(n);
                            return q.join(QLatin1Char(','));
                        }()));
    s.step();
    if (s.integer(0) != qint64(systemTables().size()) || property(QStringLiteral("Format")) != QLatin1String(kFormatName))
        raise(Err::NoCatalogue, {c_.path()});
    if (property(QStringLiteral("Version")).toInt() > kFormatVersion) raise(Err::NewerFormat, {c_.path()});
}

QString Catalogue::property(const QString& name) {
    Statement s(c_, QStringLiteral("SELECT Value FROM %1 WHERE Property = ?1").arg(table("MSysInfo")));
    s.bind(1, name);
    return s.step() ? s.text(0) : QString();
}

Catalogue::Loads& Catalogue::loads() {
    static Loads counts;
    return counts;
}

namespace {

FieldData fieldRow(const Statement& s) {
    FieldData f;
    f.id = s.integer(0);
    f.name = s.text(2);
    f.ordinal = int(s.integer(3));
    f.type = int(s.integer(4));
    f.size = int(s.integer(5));
    f.defaultValue = s.text(6);
    f.required = s.integer(7) != 0;
    f.allowZeroLength = s.integer(8) != 0;
    f.attributes = int(s.integer(9));
    return f;
}

IndexData indexRow(const Statement& s) {
    IndexData i;
    i.id = s.integer(0);
    i.name = s.text(2);
    i.fields = s.text(3);
    i.primary = s.integer(4) != 0;
    i.unique = s.integer(5) != 0;
    i.sqliteName = s.text(6);
    return i;
}

TableData tableRow(const Statement& s) {
    TableData t;
    t.id = s.integer(0);
    t.name = s.text(1);
    t.attributes = int(s.integer(2));
    t.connect = s.text(3);
    t.sourceTableName = s.text(4);
    return t;
}

// Fields in their order, indexes in the order they were made.
void putInOrder(TableData& t) {
    std::sort(t.fields.begin(), t.fields.end(), [](const FieldData& a, const FieldData& b) {
        return a.ordinal != b.ordinal ? a.ordinal < b.ordinal : a.id < b.id;
    });
    std::sort(t.indexes.begin(), t.indexes.end(), [](const IndexData& a, const IndexData& b) { return a.id < b.id; });
}

const char* const kColumnsSelect = "SELECT Id, TableId, Name, Ordinal, Type, Size, DefaultValue, Required, AllowZeroLength, Attributes FROM ";
const char* const kIndexesSelect = "SELECT Id, TableId, Name, Fields, IsPrimary, IsUnique, SqliteName FROM ";

}  // namespace

std::vector<TableData> Catalogue::load() {
    ++loads().tables;
    std::vector<TableData> tables;
    QHash<qint64, size_t> byId;
    {
        Statement s(c_, QStringLiteral("SELECT Id, Name, Attributes, Connect, SourceTableName FROM %1 ORDER BY Id").arg(table("MSysTables")));
        while (s.step()) {
            byId.insert(s.integer(0), tables.size());
            tables.push_back(tableRow(s));
        }
    }
    // Rows in the order of the file, sorted per table afterwards: no sort of every row by SQLite.
    {
        Statement s(c_, QLatin1String(kColumnsSelect) + table("MSysColumns"));
        while (s.step()) {
            const auto it = byId.find(s.integer(1));
            if (it != byId.end()) tables[*it].fields.push_back(fieldRow(s));
        }
    }
    {
        Statement s(c_, QLatin1String(kIndexesSelect) + table("MSysIndexes"));
        while (s.step()) {
            const auto it = byId.find(s.integer(1));
            if (it != byId.end()) tables[*it].indexes.push_back(indexRow(s));
        }
    }
    for (auto& t : tables) putInOrder(t);
    return tables;
}

std::vector<TableData> Catalogue::loadNames() {
    ++loads().tables;
    std::vector<TableData> tables;
    Statement s(c_, QStringLiteral("SELECT Id, Name, Attributes, Connect, SourceTableName FROM %1 ORDER BY Id").arg(table("MSysTables")));
    while (s.step()) tables.push_back(tableRow(s));
    return tables;
}

bool Catalogue::findsTableRows() {
    Statement s(c_, QStringLiteral("SELECT count(*) FROM pragma_index_info('MSysIdx~ColumnsByTable', ?1) WHERE name = 'TableId'"));
    s.bind(1, schema_);
    return s.step() && s.integer(0) > 0;
}

void Catalogue::addRowIndexes() {
    // One table's rows found without reading those of every table.
    c_.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1.\"MSysIdx~ColumnsByTable\" ON \"MSysColumns\" (TableId)").arg(quoteName(schema_)));
    c_.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1.\"MSysIdx~IndexesByTable\" ON \"MSysIndexes\" (TableId)").arg(quoteName(schema_)));
}

std::optional<TableData> Catalogue::loadTable(const QString& name) {
    Statement s(c_, QStringLiteral("SELECT Id, Name FROM %1 ORDER BY Id").arg(table("MSysTables")));
    while (s.step())
        if (sameName(s.text(1), name)) return loadTableById(s.integer(0));
    return std::nullopt;
}

std::optional<TableData> Catalogue::loadTableById(qint64 tableId) {
    TableData t;
    {
        Statement s(c_, QStringLiteral("SELECT Id, Name, Attributes, Connect, SourceTableName FROM %1 WHERE Id = ?1").arg(table("MSysTables")));
        s.bind(1, tableId);
        if (!s.step()) return std::nullopt;
        t = tableRow(s);
    }
    {
        Statement s(c_, QLatin1String(kColumnsSelect) + table("MSysColumns") + QStringLiteral(" WHERE TableId = ?1"));
        s.bind(1, tableId);
        while (s.step()) t.fields.push_back(fieldRow(s));
    }
    {
        Statement s(c_, QLatin1String(kIndexesSelect) + table("MSysIndexes") + QStringLiteral(" WHERE TableId = ?1"));
        s.bind(1, tableId);
        while (s.step()) t.indexes.push_back(indexRow(s));
    }
    putInOrder(t);
    return t;
}

QString Catalogue::changeStamp() {
    const QString changes = property(QStringLiteral("Changes"));
    const QVariant cookie = c_.scalar(QStringLiteral("PRAGMA %1.schema_version").arg(quoteName(schema_)));
    return changes + QLatin1Char('/') + cookie.toString();
}

void Catalogue::bumpChanges() {
    Statement up(c_, QStringLiteral("UPDATE %1 SET Value = CAST(Value AS INTEGER) + 1 WHERE Property = 'Changes'").arg(table("MSysInfo")));
    up.run();
    if (c_.changes() > 0) return;
    Statement add(c_, QStringLiteral("INSERT INTO %1 (Property, Value) VALUES ('Changes', '1')").arg(table("MSysInfo")));
    add.run();
}

void Catalogue::insertTable(TableData& t) {
    Statement s(c_, QStringLiteral("INSERT INTO %1 (Name, Attributes, Connect, SourceTableName) VALUES (?1, ?2, ?3, ?4)").arg(table("MSysTables")));
    s.bind(1, t.name).bind(2, qint64(t.attributes));
    if (t.connect.isEmpty()) s.bindNull(3); else s.bind(3, t.connect);
    if (t.sourceTableName.isEmpty()) s.bindNull(4); else s.bind(4, t.sourceTableName);
    s.run();
    t.id = c_.lastInsertId();
    for (auto& f : t.fields) insertField(t.id, f);
    for (auto& i : t.indexes) insertIndex(t.id, i);
}

void Catalogue::deleteTable(qint64 tableId) {
    for (const char* name : {"MSysColumns", "MSysIndexes"}) {
        Statement s(c_, QStringLiteral("DELETE FROM %1 WHERE TableId = ?1").arg(table(name)));
        s.bind(1, tableId).run();
    }
    Statement s(c_, QStringLiteral("DELETE FROM %1 WHERE Id = ?1").arg(table("MSysTables")));
    s.bind(1, tableId).run();
}

void Catalogue::forgetKeys(qint64 tableId) {
    Statement s(c_, QStringLiteral("DELETE FROM %1 WHERE Property = ?1").arg(table("MSysInfo")));
    s.bind(1, keyProperty(tableId)).run();
}

void Catalogue::renameTable(qint64 tableId, const QString& name) {
    Statement s(c_, QStringLiteral("UPDATE %1 SET Name = ?2 WHERE Id = ?1").arg(table("MSysTables")));
    s.bind(1, tableId).bind(2, name).run();
}

void Catalogue::insertField(qint64 tableId, FieldData& f) {
    Statement s(c_, QStringLiteral("INSERT INTO %1 (TableId, Name, Ordinal, Type, Size, DefaultValue, Required, AllowZeroLength, "
                                   "Attributes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
                        .arg(table("MSysColumns")));
    s.bind(1, tableId).bind(2, f.name).bind(3, qint64(f.ordinal)).bind(4, qint64(f.type)).bind(5, qint64(f.size));
    if (f.defaultValue.isEmpty()) s.bindNull(6); else s.bind(6, f.defaultValue);
    s.bind(7, flag(f.required)).bind(8, flag(f.allowZeroLength)).bind(9, qint64(f.attributes));
    s.run();
    f.id = c_.lastInsertId();
}

void Catalogue::updateField(const FieldData& f) {
    Statement s(c_, QStringLiteral("UPDATE %1 SET Name = ?2, Ordinal = ?3, Type = ?4, Size = ?5, DefaultValue = ?6, Required = ?7, "
                                   "AllowZeroLength = ?8, Attributes = ?9 WHERE Id = ?1")
                        .arg(table("MSysColumns")));
    s.bind(1, f.id).bind(2, f.name).bind(3, qint64(f.ordinal)).bind(4, qint64(f.type)).bind(5, qint64(f.size));
    if (f.defaultValue.isEmpty()) s.bindNull(6); else s.bind(6, f.defaultValue);
    s.bind(7, flag(f.required)).bind(8, flag(f.allowZeroLength)).bind(9, qint64(f.attributes));
    s.run();
}

void Catalogue::deleteField(qint64 fieldId) {
    Statement s(c_, QStringLiteral("DELETE FROM %1 WHERE Id = ?1").arg(table("MSysColumns")));
    s.bind(1, fieldId).run();
}

void Catalogue::insertIndex(qint64 tableId, IndexData& i) {
    Statement s(c_, QStringLiteral("INSERT INTO %1 (TableId, Name, Fields, IsPrimary, IsUnique, SqliteName) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
                        .arg(table("MSysIndexes")));
    s.bind(1, tableId).bind(2, i.name).bind(3, i.fields).bind(4, flag(i.primary)).bind(5, flag(i.unique)).bind(6, i.sqliteName);
    s.run();
    i.id = c_.lastInsertId();
}

void Catalogue::updateIndex(const IndexData& i) {
    Statement s(c_, QStringLiteral("UPDATE %1 SET Name = ?2, Fields = ?3, IsPrimary = ?4, IsUnique = ?5, SqliteName = ?6 WHERE Id = ?1")
                        .arg(table("MSysIndexes")));
    s.bind(1, i.id).bind(2, i.name).bind(3, i.fields).bind(4, flag(i.primary)).bind(5, flag(i.unique)).bind(6, i.sqliteName);
    s.run();
}

void Catalogue::deleteIndex(qint64 indexId) {
    Statement s(c_, QStringLiteral("DELETE FROM %1 WHERE Id = ?1").arg(table("MSysIndexes")));
    s.bind(1, indexId).run();
}

std::vector<QueryData> Catalogue::loadQueries() {
    ++loads().queries;
    std::vector<QueryData> queries;
    Statement s(c_, QStringLiteral("SELECT Id, Name, SQL FROM %1 ORDER BY Id").arg(table("MSysQueries")));
    while (s.step()) queries.push_back({s.integer(0), s.text(1), s.text(2)});
    return queries;
}

void Catalogue::insertQuery(QueryData& q) {
    Statement s(c_, QStringLiteral("INSERT INTO %1 (Name, SQL) VALUES (?1, ?2)").arg(table("MSysQueries")));
    s.bind(1, q.name).bind(2, q.sql).run();
    q.id = c_.lastInsertId();
}

bool Catalogue::updateQuerySql(qint64 queryId, const QString& sql) {
    Statement s(c_, QStringLiteral("UPDATE %1 SET SQL = ?2 WHERE Id = ?1").arg(table("MSysQueries")));
    s.bind(1, queryId).bind(2, sql).run();
    return c_.changes() > 0;
}

void Catalogue::deleteQuery(qint64 queryId) {
    Statement s(c_, QStringLiteral("DELETE FROM %1 WHERE Id = ?1").arg(table("MSysQueries")));
    s.bind(1, queryId).run();
}

}  // namespace engine::detail
