#pragma once
// What a routine that this version does not offer yet tells the user.

#include "platform/Prompts.h"

namespace orv {

// An information box under the program's title: "La fonction " & name & " n'est pas disponible
// dans cette version."
inline void FonctionNonDisponible(const QString& fonction) {
    MsgBox(QStringLiteral("La fonction ") + fonction + QStringLiteral(" n'est pas disponible dans cette version."), MsgButtons::OK,
           MsgIcon::Information);
}

}  // namespace orv
