#pragma once
// Named grid layouts: for each column of a grid its visibility and width, in display order, by
// DataField. One store for the whole program, kept per user between runs in the settings store
// (application "OrvaneDB", section "Grilles"), so that a layout saved from one grid applies to any
// grid showing the same fields, in this run and the next.

#include <QString>
#include <optional>
#include <vector>

namespace orv {

struct ColumnLayout {
    QString dataField;
    bool visible = true;
    int width = 100;  // pixels
    bool operator==(const ColumnLayout&) const = default;
};

struct GridLayout {
    std::vector<ColumnLayout> columns;  // in display order
    bool operator==(const GridLayout&) const = default;
};

// The program-wide store. Names are kept exactly as given (blanks and case included) in the
// order they were first added.
namespace LayoutStore {

int Count();
// The name at a position from 0; GridError 9 outside 0 .. Count() - 1.
QString Name(int position);
bool Contains(const QString& name);
std::optional<GridLayout> Find(const QString& name);
// Stores a layout; a name already stored keeps its position and takes the new layout.
void Store(const QString& name, const GridLayout& layout);
// Removes a name; false when it was not stored.
bool Remove(const QString& name);

}  // namespace LayoutStore

}  // namespace orv
