#pragma once
// The definitions of tables, fields and indexes as plain values, with the rules that every
// definition must follow (names, types, sizes, index field lists).

#include <QString>
#include <QStringList>
#include <vector>

namespace engine::detail {

struct FieldData {
    qint64 id = 0;  // catalogue row, 0 before the field is stored
    QString name;
    int type = 0;
    int size = 0;
    QString defaultValue;  // verbatim, "" when none
    bool required = false;
    bool allowZeroLength = false;
    int attributes = 0;
    int ordinal = 0;
};

struct IndexData {
    qint64 id = 0;
    QString name;
    QString fields;  // "+A;-B"
    bool primary = false;
    bool unique = false;
    QString sqliteName;  // the SQLite index (names are per file there)
};

struct TableData {
    qint64 id = 0;
    QString name;
    int attributes = 0;
    QString connect;
    QString sourceTableName;
    std::vector<FieldData> fields;
    std::vector<IndexData> indexes;

    bool linked() const { return !connect.isEmpty(); }
    const FieldData* field(const QString& name) const;
    const IndexData* index(const QString& name) const;
    const IndexData* primaryKey() const;
};

// The spellings that reach a table's SQLite row id: "rowid", "_rowid_", "oid" (any case). A field
// of one of these names hides that spelling of the key.
bool isRowidSpelling(const QString& name);
// The first spelling of the row id that none of `names` takes; "" when they take all three.
QString freeRowidSpelling(const QStringList& names);
// The spelling of a table's row id that none of its fields takes; "" when they take all three.
QString rowidName(const TableData& table);

// Names of tables, fields and indexes are compared without regard to case.
bool sameName(const QString& a, const QString& b);
// Raises 3125 unless the name follows the naming rules: not empty, no leading blank, at most 64
// characters, none of . ! ` [ ] nor a control character (C0, DEL or C1).
void checkName(const QString& name);

// The field types that a field may take (1 to 12, 15 to 23).
bool validType(int type);
// The size a field of a type has when it is not a text: bytes of the value.
int fixedSize(int type);
// The size of a text field when none was given.
inline constexpr int kDefaultTextSize = 50;
inline constexpr int kMaxTextSize = 255;
// The most fields a table may have.
inline constexpr int kMaxFields = 255;
// The attributes the engine keeps for a field: fixed or variable size, plus the counter flag.
int fieldAttributes(int type, int asked);
bool isAutoIncrement(const FieldData& f);
bool hasTextSize(int type);  // Text and the binary kinds of limited size

// An index's field list "+A;-B": each entry a name with an optional sign (+ ascending, the
// default, or - descending), names possibly in brackets; empty entries are ignored.
struct IndexKey {
    QString field;
    bool descending = false;
};
std::vector<IndexKey> parseIndexFields(const QString& text);
// The canonical text of a key list: "+A;-B".
QString indexFieldsText(const std::vector<IndexKey>& keys);
// Checks an index against its table: at least one field (3264), known fields (3265), no field
// twice (3191), one primary key (3283), a name not taken (3284). Returns the parsed keys.
std::vector<IndexKey> checkIndex(const TableData& table, const IndexData& index);
// Checks a field against its table: room for one more (3190), its name (3125, 3191), type (3259),
// size (3259), counter (3219).
void checkField(const TableData& table, const FieldData& field);
// Fills in the size and attributes a new field gets from its type.
void normaliseField(FieldData& field);

}  // namespace engine::detail
