#pragma once
// The catalogue: what SQLite does not know about a database's tables, kept in system tables of
// the same file (names beginning with "MSys"). The only code that knows their layout.
//
//   MSysInfo     Property, Value               the file's format and creation settings
//   MSysTables   Id, Name, Attributes, Connect, SourceTableName
//   MSysColumns  Id, TableId, Name, Ordinal, Type, Size, DefaultValue, Required, AllowZeroLength, Attributes
//   MSysIndexes  Id, TableId, Name, Fields, IsPrimary, IsUnique, SqliteName
//   MSysQueries  Id, Name, SQL                 saved queries
//
// The system tables describe themselves there too, with the system attribute. Booleans are -1/0.

#include "engine/Definitions.h"

#include <QString>
#include <optional>
#include <vector>

namespace engine::detail {

class Connection;

struct QueryData {
    qint64 id = 0;
    QString name;
    QString sql;
};

class Catalogue {
public:
    // The catalogue of the main database, or of a file attached under an alias.
    explicit Catalogue(Connection& connection, const QString& schema = QStringLiteral("main"));

    // Writes the system tables of a new database (inside the caller's transaction).
    void create(const QString& locale);
    // Raises 3343 unless the file holds a catalogue this engine reads; 3049 when it is damaged.
    void verify();

    // Every table with its fields (in order) and indexes.
    std::vector<TableData> load();
    // Every table without its fields and indexes.
    std::vector<TableData> loadNames();
    // Whether one table's fields and indexes are found without reading every table's (the
    // indexes that files of earlier versions lack until their first structure change).
    bool findsTableRows();
    // Adds those indexes to a file of an earlier version (inside a structure change).
    void addRowIndexes();
    // One table, by its name (without regard to case) or by its catalogue id.
    std::optional<TableData> loadTable(const QString& name);
    std::optional<TableData> loadTableById(qint64 tableId);

    // Stores a table with its fields and indexes; fills in their ids.
    void insertTable(TableData& table);
    void deleteTable(qint64 tableId);
    // Forgets the largest key a deleted table's records were given (Ddl.h): a later table may
    // take its number.
    void forgetKeys(qint64 tableId);
    void renameTable(qint64 tableId, const QString& name);

    void insertField(qint64 tableId, FieldData& field);
    void updateField(const FieldData& field);
    void deleteField(qint64 fieldId);

    void insertIndex(qint64 tableId, IndexData& index);
    void updateIndex(const IndexData& index);
    void deleteIndex(qint64 indexId);

    std::vector<QueryData> loadQueries();
    // Stores a saved query; fills in its id.
    void insertQuery(QueryData& query);
    // False when no saved query has that id (any more).
    bool updateQuerySql(qint64 queryId, const QString& sql);
    void deleteQuery(qint64 queryId);

    QString property(const QString& name);

    // What tells another connection that the catalogue changed: a counter that every structure
    // change moves (bumpChanges, inside the change's transaction), with SQLite's schema cookie.
    QString changeStamp();
    void bumpChanges();

    // How many times whole catalogues were read (every table, every saved query), for the tests.
    struct Loads {
        int tables = 0;
        int queries = 0;
    };
    static Loads& loads();

    // The names of the system tables, which no user table may take.
    static const QStringList& systemTables();

private:
    QString table(const char* name) const;

    Connection& c_;
    QString schema_;
};

}  // namespace engine::detail
