#pragma once
// The wait box shown while a database is being repaired: a caption, a fixed text and the path
// being repaired. It has no buttons and no behaviour of its own.

#include "session/Form.h"

class QLabel;

namespace orv {

class dlgWait : public Form {
    Q_OBJECT
public:
    dlgWait();

    QLabel* Label1 = nullptr;
    QLabel* lblNombase = nullptr;

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
};

}  // namespace orv
