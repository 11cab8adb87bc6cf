#include "engine/Ddl.h"

#include "engine/Collation.h"
#include "engine/Connection.h"
#include "engine/Dao.h"
#include "engine/Errors.h"
#include "engine/Storage.h"

#include <QRegularExpression>
#include <algorithm>

namespace engine::detail {

namespace {

// Days since 30/12/1899 of the local date and time; 'now' is one instant within a statement.
const QString kNow = QStringLiteral("(julianday('now','localtime') - 2415018.5)");
const QString kToday = QStringLiteral("(julianday('now','localtime','start of day') - 2415018.5)");
const QString kTimeOfDay =
    QStringLiteral("((julianday('now','localtime') - 0.5) - CAST(julianday('now','localtime') - 0.5 AS INTEGER))");

// Reads a default value's text: a literal, or nothing the engine can evaluate.
std::optional<QVariant> literalValue(const QString& text) {
    QString d = text.trimmed();
    if (d.startsWith(QLatin1Char('='))) d = d.mid(1).trimmed();
    if (d.isEmpty()) return std::nullopt;
    const QChar first = d.front(), last = d.back();
    if (d.size() >= 2 && (first == QLatin1Char('"') || first == QLatin1Char('\'')) && last == first) {
        QString inner = d.mid(1, d.size() - 2);
        const QString doubled = QString(2, first);
        // A lone quote inside makes it an expression, not one literal.
        if (inner.replace(doubled, QString()).contains(first)) return std::nullopt;
        return QVariant(d.mid(1, d.size() - 2).replace(doubled, QString(first)));
    }
    if (d.size() >= 2 && first == QLatin1Char('#') && last == QLatin1Char('#')) {
        const QDateTime dt = storage::parseLiteralDate(d.mid(1, d.size() - 2));
        if (!dt.isValid()) return std::nullopt;
        return QVariant(dt);
    }
    static const QStringList yes = {QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on"), QStringLiteral("vrai"), QStringLiteral("oui")};
    static const QStringList no = {QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("off"), QStringLiteral("faux"), QStringLiteral("non")};
    if (yes.contains(d, Qt::CaseInsensitive)) return QVariant(true);
    if (no.contains(d, Qt::CaseInsensitive)) return QVariant(false);
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d{1,18}$"));
    static const QRegularExpression real(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (integer.match(d).hasMatch()) return QVariant(d.toLongLong());
    if (real.match(d).hasMatch()) return QVariant(d.toDouble());
    return std::nullopt;
}

QString rowField(const QString& row, const QString& name) {
    return row.isEmpty() ? quoteName(name) : row + QLatin1Char('.') + quoteName(name);
}

QString raiseText(int number, const QString& field) { return QStringLiteral("ORV:") + QString::number(number) + QLatin1Char(':') + field; }

bool inPrimaryKey(const TableData& table, const FieldData& field) {
    const IndexData* pk = table.primaryKey();
    if (!pk) return false;
    for (const auto& k : parseIndexFields(pk->fields))
        if (sameName(k.field, field.name)) return true;
    return false;
}

QString triggerName(const TableData& table, char event) { return quoteName(QStringLiteral("MSysChk~%1~%2").arg(table.id).arg(QLatin1Char(event))); }

}  // namespace

std::optional<QString> defaultExpression(const FieldData& field) {
    static const QRegularExpression function(QStringLiteral("^=?\\s*(now|date|time)\\s*\\(\\s*\\)$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = function.match(field.defaultValue.trimmed()); m.hasMatch()) {
        if (!storage::isDate(field.type)) return std::nullopt;
        const QString f = m.captured(1).toLower();
        return f == QLatin1String("now") ? kNow : f == QLatin1String("date") ? kToday : kTimeOfDay;
    }
    const auto value = literalValue(field.defaultValue);
    if (!value) return std::nullopt;
    QVariant stored;
    try {
        stored = storage::toStorage(*value, field.type);
    } catch (const EngineError&) {
        return std::nullopt;  // a default that does not fit the field's type
    }
    switch (stored.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int: return QString::number(stored.toLongLong());
        case QMetaType::Double: return QString::number(stored.toDouble(), 'g', 17);
        case QMetaType::QString: return quoteText(stored.toString());
        default: return std::nullopt;
    }
}

QString columnSql(const FieldData& f) {
    QString sql = quoteName(f.name) + QLatin1Char(' ') + QLatin1String(storage::declaredType(f.type));
    if (isAutoIncrement(f)) return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (storage::isText(f.type)) sql += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
    if (const auto d = defaultExpression(f)) sql += QStringLiteral(" DEFAULT ") + *d;
    return sql;
}

QString createTableSql(const TableData& table, const QString& sqliteName, const QString& schema) {
    QStringList columns;
    for (const auto& f : table.fields) columns << columnSql(f);
    const QString place = schema.isEmpty() ? quoteName(sqliteName) : quoteName(schema) + QLatin1Char('.') + quoteName(sqliteName);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(place, columns.join(QStringLiteral(", ")));
}

QString sqliteIndexName(qint64 indexId) { return QStringLiteral("MSysIdx~%1").arg(indexId); }

QString createIndexSql(const QString& tableSqliteName, const IndexData& index, const std::vector<IndexKey>& keys) {
    QStringList columns;
    for (const auto& k : keys) columns << quoteName(k.field) + (k.descending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique || index.primary ? QStringLiteral("UNIQUE ") : QString(), quoteName(index.sqliteName),
             quoteName(tableSqliteName), columns.join(QStringLiteral(", ")));
}

std::vector<Check> fieldChecks(const TableData& table, const FieldData& f, const QString& row) {
    std::vector<Check> checks;
    const QString v = rowField(row, f.name);
    auto add = [&](const QString& condition, int number) { checks.push_back({condition, raiseText(number, f.name)}); };
    if (inPrimaryKey(table, f)) add(v + QStringLiteral(" IS NULL"), errorNumber(Err::PrimaryKeyNull));
    if (f.required) add(v + QStringLiteral(" IS NULL"), errorNumber(Err::FieldRequired));
    const int mismatch = errorNumber(Err::TypeMismatchField);
    const int overflow = errorNumber(Err::OverflowField);
    switch (storage::kindOf(f.type)) {
        case storage::Kind::Integer:
            add(QStringLiteral("typeof(%1) NOT IN ('integer','null')").arg(v), mismatch);
            if (f.type == dbByte) add(v + QStringLiteral(" NOT BETWEEN 0 AND 255"), overflow);
            if (f.type == dbInteger) add(v + QStringLiteral(" NOT BETWEEN -32768 AND 32767"), overflow);
            if (f.type == dbLong) add(v + QStringLiteral(" NOT BETWEEN -2147483648 AND 2147483647"), overflow);
            break;
        case storage::Kind::Real:
            add(QStringLiteral("typeof(%1) IN ('text','blob')").arg(v), mismatch);
            if (f.type == dbSingle) add(QStringLiteral("abs(%1) > 3.402823466e38").arg(v), overflow);
            // Dates from 01/01/100 to 31/12/9999.
            if (storage::isDate(f.type)) add(QStringLiteral("(%1 < -657434.0 OR %1 >= 2958466.0)").arg(v), overflow);
            break;
        case storage::Kind::Text:
            add(QStringLiteral("typeof(%1) = 'blob'").arg(v), mismatch);
            break;
        case storage::Kind::Blob: break;
    }
    if (hasTextSize(f.type)) add(QStringLiteral("length(") + v + QStringLiteral(") > ") + QString::number(f.size), errorNumber(Err::FieldTooSmall));
    if (storage::isText(f.type) && !f.allowZeroLength) add(QStringLiteral("length(%1) = 0").arg(v), errorNumber(Err::ZeroLength));
    return checks;
}

QStringList dropCheckTriggersSql(const TableData& table) {
    return {QStringLiteral("DROP TRIGGER IF EXISTS main.") + triggerName(table, 'i'),
            QStringLiteral("DROP TRIGGER IF EXISTS main.") + triggerName(table, 'u')};
}

QString checkTriggerName(const QString& schema, qint64 tableId, char event) {
    return QStringLiteral("MSysChk~") + schema + QLatin1Char('~') + QString::number(tableId) + QLatin1Char('~') + QLatin1Char(event);
}

QStringList dropTempCheckTriggersSql(const QString& schema, qint64 tableId) {
    QStringList sql;
    for (const char event : {'i', 'u'}) sql << QStringLiteral("DROP TRIGGER IF EXISTS temp.") + quoteName(checkTriggerName(schema, tableId, event));
    return sql;
}

bool isKeyed(const TableData& table) {
    return !rowidName(table).isEmpty() && std::none_of(table.fields.begin(), table.fields.end(), [](const FieldData& f) { return isAutoIncrement(f); });
}

QStringList keyGuardSql(const TableData& table) {
    const QString key = rowidName(table);
    const QString target = quoteName(table.name);
    const QString property = quoteText(keyProperty(table.id));
    const QString given = QStringLiteral("(SELECT CAST(Value AS INTEGER) FROM main.\"MSysInfo\" WHERE Property = ") + property + QLatin1Char(')');
    return {QStringLiteral("DROP TRIGGER IF EXISTS temp.") + quoteName(checkTriggerName(QStringLiteral("main"), table.id, 'k')),
            QStringLiteral("CREATE TEMP TRIGGER ") + quoteName(checkTriggerName(QStringLiteral("main"), table.id, 'k')) +
                QStringLiteral(" AFTER INSERT ON main.") + target + QStringLiteral(" FOR EACH ROW WHEN NEW.") + key + QStringLiteral(" <= ") + given +
                QStringLiteral(" BEGIN UPDATE \"MSysInfo\" SET Value = CAST(Value AS INTEGER) + 1 WHERE Property = ") + property +
                QStringLiteral("; UPDATE ") + target + QStringLiteral(" SET ") + key + QStringLiteral(" = ") + given + QStringLiteral(" WHERE ") + key +
                QStringLiteral(" = NEW.") + key + QStringLiteral("; END")};
}

QString keyGivenSql(const TableData& table) {
    const QString key = rowidName(table);
    return QStringLiteral("INSERT INTO main.\"MSysInfo\" (Property, Value) SELECT ") + quoteText(keyProperty(table.id)) + QStringLiteral(", max(") + key +
           QStringLiteral(") FROM main.") + quoteName(table.name) + QStringLiteral(" WHERE true HAVING max(") + key +
           QStringLiteral(") IS NOT NULL ON CONFLICT (Property) DO UPDATE SET Value = max(CAST(Value AS INTEGER), CAST(excluded.Value AS INTEGER))");
}

QString keyNeededSql(const TableData& table) {
    const QString key = rowidName(table);
    return QStringLiteral("SELECT CAST(i.Value AS INTEGER) > coalesce((SELECT max(") + key + QStringLiteral(") FROM main.") + quoteName(table.name) +
           QStringLiteral("), CAST(i.Value AS INTEGER) - 1) FROM main.\"MSysInfo\" AS i WHERE i.Property = ") + quoteText(keyProperty(table.id));
}

QString keyProperty(qint64 tableId) { return QStringLiteral("Key~") + QString::number(tableId); }

QStringList checkTriggersSql(const TableData& table, const QString& schema) {
    QStringList sql = dropTempCheckTriggersSql(schema, table.id);
    QStringList cases;
    for (const auto& f : table.fields)
        for (const auto& c : fieldChecks(table, f, QStringLiteral("NEW")))
            cases << QStringLiteral("WHEN ") + c.condition + QStringLiteral(" THEN RAISE(ABORT, ") + quoteText(c.raise) + QLatin1Char(')');
    if (cases.isEmpty()) return sql;
    // One flat list of cases, tested in order until one holds: its depth does not grow with the
    // number of fields, as a chain of OR would.
    const QString body = QStringLiteral(" FOR EACH ROW BEGIN SELECT CASE ") + cases.join(QLatin1Char(' ')) + QStringLiteral(" END; END");
    const QString target = quoteName(schema) + QLatin1Char('.') + quoteName(table.name);
    for (const char event : {'i', 'u'})
        sql << QStringLiteral("CREATE TEMP TRIGGER ") + quoteName(checkTriggerName(schema, table.id, event)) +
                   (event == 'i' ? QStringLiteral(" BEFORE INSERT ON ") : QStringLiteral(" BEFORE UPDATE ON ")) + target + body;
    return sql;
}

}  // namespace engine::detail
