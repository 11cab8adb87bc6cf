#pragma once
// Every error the engine raises: its number and its French description, in one table
// (Errors.cpp). Code raises an error by its kind; the arguments fill the description's %1, %2.

#include "engine/EngineError.h"

#include <QString>
#include <initializer_list>
#include <optional>

namespace engine {

enum class Err {
    Generic,                // 3000  an engine error without a number of its own
    InvalidArgument,        // 3001
    NoTransaction,          // 3034  CommitTrans or Rollback without BeginTrans
    RefusedInTransaction,   // 3246  an operation that cannot run inside a transaction
    UpdateWithoutEdit,      // 3020
    NoCurrentRecord,        // 3021
    Duplicate,              // 3022  duplicate value in a unique index or primary key
    FileNotFound,           // 3024  %1 path
    DiskFull,               // 3026
    ReadOnly,               // 3027
    TableExists,            // 3010  %1 table
    ObjectNotFound,         // 3011  %1 object
    ObjectExists,           // 3012  %1 object
    DiskError,              // 3043
    InvalidPath,            // 3044  %1 path
    InUseExclusive,         // 3045  %1 path: another connection holds it exclusively
    InUseShared,            // 3045  %1 path: an exclusive open while others hold it
    Damaged,                // 3049  %1 path
    DamagedNoPath,          // 3049
    ForeignJournal,         // 3049  %1 path: the journal beside it belongs to another database
    CannotOpen,             // 3051  %1 path
    LinkedTableOperation,   // 3057
    SelectInExecute,        // 3065
    ExpressionTooComplex,   // 3071  an expression nesting or chaining more operators than can be evaluated
    ActionInRecordset,      // 3219  %1 the statement kind
    PrimaryKeyNull,         // 3058  %1 field
    InvalidName,            // 3125  %1 name
    NotAnExportableSelect,  // 3129  a text given to SELECT ... INTO that is not one SELECT with a FROM and no INTO
    TooManyFields,          // 3190  %1 table: more fields than a table may have
    FieldDefinedTwice,      // 3191  %1 field
    IndexFieldTwice,        // 3191  %1 field
    DatabaseExists,         // 3204  %1 path
    Locked,                 // 3218  a write refused: another connection holds the file
    LockedRead,             // 3262  a read (or an open) refused: another connection holds the file
    WriteConflict,          // 3197  the record changed since it was read (optimistic locking)
    TableInUse,             // 3211  %1 table: another connection uses it
    InvalidOperation,       // 3219
    TransactionLost,        // 3219  a workspace transaction that the file's engine ended by itself
    InvalidOperationWhy,    // 3219  %1 the reason
    SystemObject,           // 3219  %1 table
    LastField,              // 3219  %1 table
    AutoIncrementTwice,     // 3219  %1 table
    ObjectAppended,         // 3219  appending an object that is already in a collection
    PropertyReadOnly,       // 3219  %1 property: cannot be changed once the object is appended
    InvalidFieldType,       // 3259  %1 field
    InvalidFieldSize,       // 3259  %1 field
    AutoIncrementType,      // 3259  %1 field
    NoField,                // 3264
    ItemNotFound,           // 3265
    IndexFieldUnknown,      // 3265  %1 field
    FieldInIndex,           // 3280  %1 field
    PrimaryKeyExists,       // 3283
    IndexExists,            // 3284  %1 index
    FieldRequired,          // 3314  %1 field
    ZeroLength,             // 3315  %1 field
    FieldTooSmall,          // 3163  %1 field
    FieldNotUpdatable,      // 3164  %1 field
    RecordDeleted,          // 3167
    InvalidBookmark,        // 3159
    NotUpdatable,           // 3326
    QueryExists,            // 3012  %1 name, taken by a table or a saved query
    UnsupportedSource,      // 3170  %1 connect text
    NotOurFormat,           // 3343  %1 path
    EmptyFile,              // 3343  %1 path
    JetFormat,              // 3343  %1 path: a Jet file (.mdb of the older format)
    AccessFormat,           // 3343  %1 path: a newer Access file (.accdb)
    NotADatabase,           // 3343  %1 path: a file that is no database at all
    NoCatalogue,            // 3343  %1 path
    NewerFormat,            // 3343  %1 path
    Overflow,               // 3349
    OverflowField,          // 3349  %1 field
    ObjectClosed,           // 3420
    TypeMismatch,           // 3464
    TypeMismatchField,      // 3464  %1 field
    OutOfMemory,            // 7
};

// The number of an error kind.
int errorNumber(Err kind);
// The description with its arguments filled in.
QString errorText(Err kind, std::initializer_list<QString> args = {});
EngineError makeError(Err kind, std::initializer_list<QString> args = {}, const QString& source = QStringLiteral("DAO.Database"));
[[noreturn]] void raise(Err kind, std::initializer_list<QString> args = {}, const QString& source = QStringLiteral("DAO.Database"));
// The error kind of a number, with its argument, for errors coming back from SQL as
// "ORV:<number>:<argument>" (constraint checks written into the database file).
EngineError errorFromNumber(int number, const QString& argument);
// The error a SQLite message carries: "ORV:<number>:<field>" from the checks written into
// database files, or "JET#<number>#<description>" from the SQL functions. None for any other text.
std::optional<EngineError> errorFromMessage(const QString& message);

}  // namespace engine
