#include "platform/GridLayouts.h"

#include "platform/GridError.h"
#include "platform/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orv::LayoutStore {

namespace {

const QString kSection = QStringLiteral("Grilles");
const QString kKey = QStringLiteral("MisesEnPage");

struct Entry {
    QString name;
    GridLayout layout;
};

// The whole store is one JSON text, so that any name (slashes, blanks, accents) is kept as is.
std::vector<Entry> read() {
    std::vector<Entry> out;
    const QByteArray text = GetSetting(kAppName, kSection, kKey).toUtf8();
    const QJsonArray entries = QJsonDocument::fromJson(text).array();
    for (const auto& e : entries) {
        const QJsonObject o = e.toObject();
        Entry entry;
        entry.name = o.value(QStringLiteral("name")).toString();
        for (const auto& c : o.value(QStringLiteral("columns")).toArray()) {
            const QJsonObject co = c.toObject();
            entry.layout.columns.push_back({co.value(QStringLiteral("field")).toString(),
                                            co.value(QStringLiteral("visible")).toBool(true),
                                            co.value(QStringLiteral("width")).toInt(100)});
        }
        out.push_back(std::move(entry));
    }
    return out;
}

void write(const std::vector<Entry>& entries) {
    QJsonArray array;
    for (const auto& e : entries) {
        QJsonArray columns;
        for (const auto& c : e.layout.columns)
            columns.append(QJsonObject{{QStringLiteral("field"), c.dataField},
                                       {QStringLiteral("visible"), c.visible},
                                       {QStringLiteral("width"), c.width}});
        array.append(QJsonObject{{QStringLiteral("name"), e.name}, {QStringLiteral("columns"), columns}});
    }
    SaveSetting(kAppName, kSection, kKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

}  // namespace

int Count() { return int(read().size()); }

QString Name(int position) {
    const auto entries = read();
    if (position < 0 || position >= int(entries.size()))
        throw GridError(kErrIndice, texteErrIndice());
    return entries[std::size_t(position)].name;
}

bool Contains(const QString& name) { return Find(name).has_value(); }

std::optional<GridLayout> Find(const QString& name) {
    for (auto& e : read())
        if (e.name == name) return e.layout;
    return std::nullopt;
}

void Store(const QString& name, const GridLayout& layout) {
    auto entries = read();
    for (auto& e : entries)
        if (e.name == name) {
            e.layout = layout;
            write(entries);
            return;
        }
    entries.push_back({name, layout});
    write(entries);
}

bool Remove(const QString& name) {
    auto entries = read();
    const auto before = entries.size();
    std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
    if (entries.size() == before) return false;
    write(entries);
    return true;
}

}  // namespace orv::LayoutStore
