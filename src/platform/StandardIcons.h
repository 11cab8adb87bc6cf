#pragma once
// The style's standard icons, made once per run and shared: the style reads each from its image
// files, which windows opened often (the record grid window) would otherwise pay at each opening.

#include <QIcon>
#include <QStyle>

namespace orv {

QIcon standardIcon(QStyle::StandardPixmap which);

}  // namespace orv
