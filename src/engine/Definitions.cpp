#include "engine/Definitions.h"

#include "engine/Dao.h"
#include "engine/Errors.h"

#include <algorithm>
#include <iterator>

namespace engine::detail {

bool sameName(const QString& a, const QString& b) {
    // Case folding keeps the length of a text: texts of different lengths never match.
    const qsizetype n = a.size();
    if (n != b.size()) return false;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = x[i].unicode(), q = y[i].unicode();
        if (p == q) continue;
        // Letters of ASCII fold by themselves; any other character by the full rules.
        if (p >= 0x80 || q >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
        if ((p | 0x20) != (q | 0x20) || (p | 0x20) < u'a' || (p | 0x20) > u'z') return false;
    }
    return true;
}

const FieldData* TableData::field(const QString& n) const {
    for (const auto& f : fields)
        if (sameName(f.name, n)) return &f;
    return nullptr;
}

const IndexData* TableData::index(const QString& n) const {
    for (const auto& i : indexes)
        if (sameName(i.name, n)) return &i;
    return nullptr;
}

const IndexData* TableData::primaryKey() const {
    for (const auto& i : indexes)
        if (i.primary) return &i;
    return nullptr;
}

namespace {
const char* const kRowidSpellings[] = {"rowid", "_rowid_", "oid"};
}

bool isRowidSpelling(const QString& name) {
    return std::any_of(std::begin(kRowidSpellings), std::end(kRowidSpellings), [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; });
}

QString freeRowidSpelling(const QStringList& names) {
    for (const char* n : kRowidSpellings)
        if (!names.contains(QLatin1String(n), Qt::CaseInsensitive)) return QLatin1String(n);
    return {};
}

QString rowidName(const TableData& table) {
    QStringList names;
    for (const auto& f : table.fields) names << f.name;
    return freeRowidSpelling(names);
}

void checkName(const QString& name) {
    bool ok = !name.isEmpty() && name.size() <= 64 && !name.front().isSpace();
    for (const QChar c : name) {
        if (!ok) break;
        ok = c.category() != QChar::Other_Control && c != QLatin1Char('.') && c != QLatin1Char('!') && c != QLatin1Char('`') &&
             c != QLatin1Char('[') && c != QLatin1Char(']');
    }
    if (!ok) raise(Err::InvalidName, {name});
}

bool validType(int type) { return (type >= dbBoolean && type <= dbMemo) || (type >= dbGUID && type <= dbTimeStamp); }

int fixedSize(int type) {
    switch (type) {
        case dbBoolean:
        case dbByte: return 1;
        case dbInteger: return 2;
        case dbLong:
        case dbSingle: return 4;
        case dbCurrency:
        case dbDouble:
        case dbDate:
        case dbBigInt:
        case dbFloat:
        case dbTime:
        case dbTimeStamp: return 8;
        case dbGUID:
        case dbNumeric:
        case dbDecimal: return 16;
        default: return 0;  // Memo, Long Binary
    }
}

bool hasTextSize(int type) { return type == dbText || type == dbChar || type == dbBinary || type == dbVarBinary; }

int fieldAttributes(int type, int asked) {
    const bool variable = type == dbText || type == dbMemo || type == dbBinary || type == dbLongBinary || type == dbVarBinary;
    return (variable ? dbVariableField : dbFixedField) | (asked & dbAutoIncrField);
}

bool isAutoIncrement(const FieldData& f) { return (f.attributes & dbAutoIncrField) != 0; }

void normaliseField(FieldData& f) {
    if (hasTextSize(f.type)) {
        if (f.size == 0) f.size = f.type == dbText || f.type == dbChar ? kDefaultTextSize : kMaxTextSize;
    } else {
        f.size = fixedSize(f.type);
    }
    f.attributes = fieldAttributes(f.type, f.attributes);
}

void checkField(const TableData& table, const FieldData& f) {
    if (table.fields.size() >= size_t(kMaxFields)) raise(Err::TooManyFields, {table.name});
    checkName(f.name);
    if (table.field(f.name)) raise(Err::FieldDefinedTwice, {f.name});
    if (!validType(f.type)) raise(Err::InvalidFieldType, {f.name});
    if (hasTextSize(f.type) && (f.size < 1 || f.size > kMaxTextSize)) raise(Err::InvalidFieldSize, {f.name});
    if (isAutoIncrement(f)) {
        if (f.type != dbLong) raise(Err::AutoIncrementType, {f.name});
        for (const auto& other : table.fields)
            if (isAutoIncrement(other)) raise(Err::AutoIncrementTwice, {table.name});
    }
    // The records' key is read through one of three names that no field takes: the last of them
    // stays the engine's.
    if (isRowidSpelling(f.name) && !rowidName(table).isEmpty()) {
        TableData with = table;
        with.fields.push_back(f);
        if (rowidName(with).isEmpty())
            raise(Err::InvalidOperationWhy, {QStringLiteral("le nom « ") + f.name + QStringLiteral(" » est réservé à la clé des enregistrements.")});
    }
}

std::vector<IndexKey> parseIndexFields(const QString& text) {
    std::vector<IndexKey> keys;
    for (QString entry : text.split(QLatin1Char(';'))) {
        entry = entry.trimmed();
        if (entry.isEmpty()) continue;
        IndexKey k;
        if (entry.front() == QLatin1Char('+') || entry.front() == QLatin1Char('-')) {
            k.descending = entry.front() == QLatin1Char('-');
            entry = entry.mid(1).trimmed();
        }
        if (entry.size() >= 2 && entry.front() == QLatin1Char('[') && entry.back() == QLatin1Char(']')) entry = entry.mid(1, entry.size() - 2);
        k.field = entry;
        keys.push_back(k);
    }
    return keys;
}

QString indexFieldsText(const std::vector<IndexKey>& keys) {
    QStringList parts;
    for (const auto& k : keys) parts << (k.descending ? QStringLiteral("-") : QStringLiteral("+")) + k.field;
    return parts.join(QLatin1Char(';'));
}

std::vector<IndexKey> checkIndex(const TableData& table, const IndexData& index) {
    checkName(index.name);
    if (table.index(index.name)) raise(Err::IndexExists, {index.name});
    auto keys = parseIndexFields(index.fields);
    if (keys.empty()) raise(Err::NoField);
    for (size_t i = 0; i < keys.size(); ++i) {
        const FieldData* f = table.field(keys[i].field);
        if (!f) raise(Err::IndexFieldUnknown, {keys[i].field});
        keys[i].field = f->name;  // the field's own spelling
        for (size_t j = 0; j < i; ++j)
            if (sameName(keys[j].field, keys[i].field)) raise(Err::IndexFieldTwice, {keys[i].field});
    }
    if (index.primary && table.primaryKey()) raise(Err::PrimaryKeyExists);
    return keys;
}

}  // namespace engine::detail
