#pragma once
// Errors raised by the grid layer (no such column or cell, no such layout). A GridError is an
// engine::EngineError whose source names the grid component, so that a window's handler catches
// engine and grid errors alike and shows "Erreur " & number & line break & description.

#include "engine/EngineError.h"

namespace orv {

class GridError : public engine::EngineError {
public:
    GridError(int number, const QString& description, const QString& source = QStringLiteral("TDBGrid"))
        : EngineError(number, description, source) {}
};

// A row, column or position outside the bounds (cell of an array, column of a grid, stored
// layout by position).
inline constexpr int kErrIndice = 9;
// LoadLayout with a name that the layout store does not hold.
inline constexpr int kErrMiseEnPage = 6160;
// A printer that cannot be printed on.
inline constexpr int kErrImprimante = 482;

inline QString texteErrIndice() { return QStringLiteral("L'indice n'appartient pas à la sélection."); }

}  // namespace orv
