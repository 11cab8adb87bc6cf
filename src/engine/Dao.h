#pragma once
// The database engine's object model: workspace, database, table, field and index definitions,
// saved queries and record sets, over SQLite files.
//
// Objects are handles: copying one gives a second reference to the same engine object, as object
// variables do. A default-constructed handle refers to nothing (isNull()). Every failure raises an
// EngineError carrying the engine's error number and a French description.

#include "engine/EngineError.h"
#include "engine/Values.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Field type numbers.
enum DataType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbBigInt = 16,
    dbVarBinary = 17,
    dbChar = 18,
    dbNumeric = 19,
    dbDecimal = 20,
    dbFloat = 21,
    dbTime = 22,
    dbTimeStamp = 23,
};

// Field attribute flags.
enum FieldAttribute : int {
    dbFixedField = 0x1,
    dbVariableField = 0x2,
    dbAutoIncrField = 0x10,
    dbUpdatableField = 0x20,
};

// Table attribute flags (0 = an ordinary local table).
enum TableAttribute : int {
    dbAttachedTable = 0x40000000,
    dbSystemObject = static_cast<int>(0x80000002u),
};

// Record set kinds.
enum RecordsetType : int { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4 };

// Edit modes of a record set.
enum EditMode : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

// Options of CreateDatabase / CompactDatabase.
inline constexpr int dbVersion40 = 64;
inline constexpr int dbDecrypt = 4;
inline const QString dbLangGeneral = QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0");

namespace detail {
struct FieldImpl;
struct IndexImpl;
struct TableDefImpl;
struct QueryDefImpl;
struct DatabaseImpl;
struct RecordsetImpl;
class Connection;
struct OpeningImpl;
template <class T> struct CollectionImpl;
}  // namespace detail

// An ordered collection of engine objects: Count, Item by name (without regard to case) or
// position from 0 (3265 when absent), Append, Delete (at once).
template <class T>
class Collection {
public:
    Collection() = default;
    explicit Collection(std::shared_ptr<detail::CollectionImpl<T>> d) : d_(std::move(d)) {}

    int Count() const;
    T Item(const QString& name) const;
    T Item(int index) const;
    T operator[](const QString& name) const { return Item(name); }
    T operator[](int index) const { return Item(index); }
    bool Contains(const QString& name) const;
    void Append(const T& object);
    void Delete(const QString& name);
    void Refresh();

    class iterator {
    public:
        iterator(const Collection* c, int i) : c_(c), i_(i) {}
        T operator*() const { return c_->Item(i_); }
        iterator& operator++() { ++i_; return *this; }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }
    private:
        const Collection* c_;
        int i_;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, Count()); }

private:
    std::shared_ptr<detail::CollectionImpl<T>> d_;
};

class Field {
public:
    Field();  // a new field, appended to nothing yet
    Field(const QString& name, int type, int size = 0);
    bool isNull() const { return !d_; }

    QString Name() const;
    void setName(const QString& name);
    int Type() const;
    void setType(int type);
    int Size() const;
    void setSize(int size);
    // The default expression, kept verbatim as given (" " in quotes, 0, #01/01/2000#, Now());
    // "" when none.
    QString DefaultValue() const;
    void setDefaultValue(const QVariant& value);
    bool Required() const;
    void setRequired(bool required);
    bool AllowZeroLength() const;
    void setAllowZeroLength(bool allow);
    int Attributes() const;
    void setAttributes(int attributes);
    int OrdinalPosition() const;

    // Record set fields: the value of the current record (Null when empty) and its assignment
    // during AddNew / Edit.
    QVariant Value() const;
    void setValue(const QVariant& value);

    explicit Field(std::shared_ptr<detail::FieldImpl> d) : d_(std::move(d)) {}
    const std::shared_ptr<detail::FieldImpl>& impl() const { return d_; }

private:
    std::shared_ptr<detail::FieldImpl> d_;
};

class Index {
public:
    Index();  // a new index, appended to nothing yet
    explicit Index(const QString& name);
    bool isNull() const { return !d_; }

    QString Name() const;
    void setName(const QString& name);
    // The field list in text form: each name preceded by + (ascending) or - (descending),
    // separated by ";" (+Nom;-Date). A name without a sign is ascending.
    QString Fields() const;
    void setFields(const QString& fields);
    bool Primary() const;
    void setPrimary(bool primary);
    bool Unique() const;
    void setUnique(bool unique);

    explicit Index(std::shared_ptr<detail::IndexImpl> d) : d_(std::move(d)) {}
    const std::shared_ptr<detail::IndexImpl>& impl() const { return d_; }

private:
    std::shared_ptr<detail::IndexImpl> d_;
};

class TableDef {
public:
    TableDef() = default;
    bool isNull() const { return !d_; }

    QString Name() const;
    void setName(const QString& name);
    int Attributes() const;
    void setAttributes(int attributes);
    // ";DATABASE=" & path for a linked table, "" for a local one.
    QString Connect() const;
    void setConnect(const QString& connect);
    QString SourceTableName() const;
    void setSourceTableName(const QString& name);
    // False for a linked or system table.
    bool Updatable() const;
    Collection<Field> Fields() const;
    Collection<Index> Indexes() const;
    // Appends new fields in order, as Fields().Append one by one would, but a table of a database
    // changes once for all of them (one rebuild at most). Stops before the first field refused:
    // when that is the first one, its error is raised and nothing changes; otherwise the fields
    // before it are appended. Returns how many were appended.
    int AppendFields(const std::vector<Field>& fields) const;
    Field CreateField(const QString& name = {}, int type = 0, int size = 0) const;
    Index CreateIndex(const QString& name = {}) const;

    explicit TableDef(std::shared_ptr<detail::TableDefImpl> d) : d_(std::move(d)) {}
    const std::shared_ptr<detail::TableDefImpl>& impl() const { return d_; }

private:
    std::shared_ptr<detail::TableDefImpl> d_;
};

class QueryDef {
public:
    QueryDef() = default;
    bool isNull() const { return !d_; }
    QString Name() const;
    // The text as it was given, line breaks included.
    QString SQL() const;
    void setSQL(const QString& sql);

    explicit QueryDef(std::shared_ptr<detail::QueryDefImpl> d) : d_(std::move(d)) {}
    const std::shared_ptr<detail::QueryDefImpl>& impl() const { return d_; }

private:
    std::shared_ptr<detail::QueryDefImpl> d_;
};

// A set of records: a keyset of the rows of a SELECT, in result order. Opening costs the count
// and the first keys, not the rows nor the other keys, which come in the background; rows are
// read when asked for. The count is exact at once. A set read from one table is updatable; any other
// set is read-only. The current record moves with the Move methods; a set with no current record
// raises 3021 where one is needed.
class Recordset;

// A record set being opened in the background (Recordset::OpenRecordsetInBackground): its count,
// the long part of an opening over many records, is read by a connection of its own while the
// caller's thread goes on. Dropping the last handle stops the count at once, and the set is never
// opened.
class OpeningRecordset {
public:
    OpeningRecordset() = default;  // nothing
    bool isNull() const { return !d_; }
    // True once Take() no longer waits (the count is read, or the opening failed).
    bool Ready() const;
    // The set, once (3420 afterwards): waits for the count when it is not read yet. When the
    // count could not be read apart (stopped, refused, the file being written), the set is opened
    // here, raising the opening's error.
    Recordset Take();
    // Stops the count at once; a Take() that follows opens the set here.
    void Cancel();

    explicit OpeningRecordset(std::shared_ptr<detail::OpeningImpl> d) : d_(std::move(d)) {}

private:
    std::shared_ptr<detail::OpeningImpl> d_;
};

class Recordset {
public:
    Recordset() = default;  // nothing
    bool isNull() const { return !d_; }
    bool IsOpen() const;
    void Close();

    // Before the first record / after the last one.
    bool Bof() const;
    bool Eof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(qint64 rows);

    // Exact number of records of the set.
    qint64 RecordCount() const;
    // Position of the current record from 0; -1 when there is none.
    qint64 AbsolutePosition() const;
    void setAbsolutePosition(qint64 position);

    // Condition and order (in the dialect's form, "[Nom] LIKE 'Du*'", "[A] ASC ,[B] DESC") that
    // apply to the sets opened from this one.
    QString Filter() const;
    void setFilter(const QString& filter);
    QString Sort() const;
    void setSort(const QString& sort);
    // A new set: this set's records with its Filter and Sort.
    Recordset OpenRecordset(int type = dbOpenDynaset) const;
    // The same set, its count read in the background: `ready` is called (in another thread) once
    // the set can be taken without waiting. A set that cannot be counted apart (one whose records
    // are copied into a temporary table, one opened while the database is in a transaction) is
    // opened here and is ready at once. Errors of the text itself are raised here, those of the
    // reading by Take().
    OpeningRecordset OpenRecordsetInBackground(std::function<void()> ready, int type = dbOpenDynaset) const;

    // Moves to the first / next / previous / last record meeting a condition; NoMatch() tells
    // whether one was found (the current record stays when none is).
    void FindFirst(const QString& criteria);
    void FindNext(const QString& criteria);
    void FindPrevious(const QString& criteria);
    void FindLast(const QString& criteria);
    bool NoMatch() const;

    // The key of the current record; assigning one makes that record current.
    QVariant Bookmark() const;
    void setBookmark(const QVariant& bookmark);

    // Editing: AddNew or Edit, assign Fields' values, Update (or CancelUpdate). Delete removes the
    // current record at once; afterwards it reads as deleted until the set moves. A write waits
    // until the database's open sets know all their keys.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    int EditMode() const;
    void Delete();
    bool Updatable() const;
    // Deletes the records of these bookmarks that the set holds (the others are passed over) in
    // one transaction, a savepoint of the workspace's when one runs: every one of them, or none
    // when one fails (the error is raised, and the set stays as it was). Returns the positions
    // they had in the set, in ascending order. The current record stays current; when it was
    // deleted, it reads as deleted until the set moves, as after Delete.
    std::vector<qint64> DeleteBookmarks(const QVariantList& bookmarks);

    // The fields of the set in output order; Item by name, by "[name]" or by position.
    Collection<Field> Fields() const;

    // A second set over the same keys, with its own current record (once every key of the set is
    // known: a clone waits for those still being read).
    Recordset Clone() const;
    // The SELECT text the set was opened on.
    QString Name() const;
    int Type() const;

    // Reading for grids and exports, without moving the current record. The rows come from the
    // set's one cache of pages: ValueAt reads one value there (as Field::Value gives it; Null for
    // a row deleted meanwhile), ReadRows copies `count` rows from `first` (a row deleted meanwhile
    // comes back empty and flagged by IsDeletedAt). ReadRows and IsDeletedAt first look whether
    // the file was written since the rows were read, and read them again if so; ValueAt leaves
    // that to Resync, which a grid calls once before it draws. BookmarkAt is the key at a position
    // and PositionOf the position of a key (-1 when absent).
    QVariant ValueAt(qint64 position, int column) const;
    void Resync() const;
    std::vector<QVariantList> ReadRows(qint64 first, int count) const;
    QVariant BookmarkAt(qint64 position) const;
    qint64 PositionOf(const QVariant& bookmark) const;
    bool IsDeletedAt(qint64 position) const;

    explicit Recordset(std::shared_ptr<detail::RecordsetImpl> d) : d_(std::move(d)) {}
    const std::shared_ptr<detail::RecordsetImpl>& impl() const { return d_; }

private:
    std::shared_ptr<detail::RecordsetImpl> d_;
};

class Database {
public:
    Database() = default;  // nothing
    bool isNull() const { return !d_; }
    bool IsOpen() const;

    QString Name() const;  // full path
    bool Exclusive() const;
    void Close();

    Collection<TableDef> TableDefs() const;
    Collection<QueryDef> QueryDefs() const;
    TableDef CreateTableDef(const QString& name = {}) const;
    // Stores the query at once (the text is checked first).
    QueryDef CreateQueryDef(const QString& name, const QString& sql) const;

    // Runs one action query (UPDATE, DELETE, INSERT, SELECT ... INTO) all-or-nothing.
    void Execute(const QString& sql, int options = 0);
    qint64 RecordsAffected() const;

    Recordset OpenRecordset(const QString& sql, int type = dbOpenDynaset) const;

    explicit Database(std::shared_ptr<detail::DatabaseImpl> d) : d_(std::move(d)) {}
    const std::shared_ptr<detail::DatabaseImpl>& impl() const { return d_; }

private:
    std::shared_ptr<detail::DatabaseImpl> d_;
};

// One moment of the file for a long reading (an export): while the object lives, the connection
// of a record set's database holds a read transaction, taken at the construction on the main file
// and on the files its linked tables read, so that every row its record sets read comes from the
// file as it stood then, whatever other connections commit meanwhile (their writes wait until it
// ends, as they would for any reader). Nothing is written through that connection meanwhile.
// A connection already inside a transaction is left as it is. Raises the engine's error when the
// file cannot be read now (3262 after the wait for a writer).
class ReadSnapshot {
public:
    explicit ReadSnapshot(const Recordset& rs);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    void end();
    std::shared_ptr<detail::DatabaseImpl> db_;
    detail::Connection* connection_ = nullptr;
};

class Workspace {
public:
    // Transactions over the databases of the workspace. Between BeginTrans and CommitTrans the
    // changes of structure and records of every database opened through the workspace are
    // written to their files at once: CommitTrans makes them permanent and lets other connections
    // see them all together, Rollback undoes them (the table, field and index objects follow the
    // file again). Each change inside stays all-or-nothing by itself: a refused one leaves the
    // others. Transactions nest; CommitTrans or Rollback without a transaction raises 3034. A
    // database joins the transaction at its first write and keeps the file's write lock until
    // the end: other connections read meanwhile, their writes wait. A failed CommitTrans rolls
    // the transaction back and raises its error; closing a database rolls back what it did in a
    // transaction still open. Inside a transaction no file can be attached (a linked table not
    // read before it began, SELECT ... INTO another file): 3246. Two databases of the
    // workspace on the same file cannot both write in one transaction: the second waits for the
    // first and is refused (3218).
    void BeginTrans() const;
    void CommitTrans() const;
    void Rollback() const;

    // Opens a database file; exclusive refuses while any other connection holds it, shared
    // refuses while an exclusive one does. Missing, damaged or foreign files raise errors.
    Database OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false) const;
    // Creates a new empty database (an error when the file exists) and returns it open.
    Database CreateDatabase(const QString& path, const QString& locale = dbLangGeneral, int options = 0) const;
};

class DBEngine {
public:
    static Workspace Workspaces(int index = 0);
    // Writes a compacted, verified copy of a closed database; the source is never modified and
    // the destination must not exist.
    static void CompactDatabase(const QString& source, const QString& destination, const QString& locale = {},
                                int options = 0);
    // The lock file of a database path: the final extension replaced by ".ldb".
    static QString LockFilePath(const QString& path);
    // True while a live connection (of this or another process) holds the database.
    static bool IsInUse(const QString& path);
    // Removes the lock file of a database that no live connection holds (one left by a program
    // that stopped without closing). False, leaving the file, while a connection holds it.
    static bool RemoveLockFile(const QString& path);
};

}  // namespace engine
