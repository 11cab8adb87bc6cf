#include "platform/DataControl.h"

#include "platform/GridSource.h"
#include "platform/StandardIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <utility>

namespace orv {

DataControl::DataControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Data1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct B {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* tip;
        void (DataControl::*move)();
    };
    const B defs[4] = {
        {"cmdPremier", QStyle::SP_MediaSkipBackward, "Premier enregistrement", &DataControl::MoveFirst},
        {"cmdPrecedent", QStyle::SP_MediaSeekBackward, "Enregistrement précédent", &DataControl::MovePrevious},
        {"cmdSuivant", QStyle::SP_MediaSeekForward, "Enregistrement suivant", &DataControl::MoveNext},
        {"cmdDernier", QStyle::SP_MediaSkipForward, "Dernier enregistrement", &DataControl::MoveLast},
    };
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("lblCaption"));
    caption_->setFrameShape(QFrame::StyledPanel);
    caption_->setIndent(4);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(defs[i].name));
        b->setIcon(standardIcon(defs[i].icon));
        b->setToolTip(QString::fromUtf8(defs[i].tip));
        b->setAutoRaise(false);
        connect(b, &QToolButton::clicked, this, defs[i].move);
        buttons_[i] = b;
    }
    layout->addWidget(buttons_[0]);
    layout->addWidget(buttons_[1]);
    layout->addWidget(caption_, 1);
    layout->addWidget(buttons_[2]);
    layout->addWidget(buttons_[3]);
    setFixedHeight(caption_->sizeHint().height() + 8);
}

DataControl::~DataControl() = default;

void DataControl::setRecordset(std::shared_ptr<GridSource> source) {
    if (source_) disconnect(source_.get(), nullptr, this, nullptr);
    // The old source lives until the bound grids have moved to the new one.
    const std::shared_ptr<GridSource> old = std::exchange(source_, std::move(source));
    position_ = -1;
    if (source_) {
        // Rows added, removed or re-read: the position follows its record, or stays inside the rows.
        connect(source_.get(), &GridSource::rowInserted, this, [this](int row) {
            if (position_ >= row) setPosition(position_ + 1);
        });
        connect(source_.get(), &GridSource::rowRemoved, this, [this](int row) {
            const int p = position_ > row ? position_ - 1 : position_;
            position_ = -2;  // forces the notification: the current record changed even at the same index
            setPosition(p);
        });
        connect(source_.get(), &GridSource::sourceReset, this, [this] { setPosition(position_ < 0 ? 0 : position_); });
        if (source_->rowCount() > 0) position_ = 0;
        source_->setCurrentRow(position_);
    }
    emit RecordsetChanged();
}

QString DataControl::Caption() const { return caption_->text(); }
void DataControl::setCaption(const QString& caption) { caption_->setText(caption); }
void DataControl::setHeight(int pixels) { setFixedHeight(pixels); }

void DataControl::setPosition(int row) {
    const int count = source_ ? source_->rowCount() : 0;
    if (count == 0) row = -1;
    else row = std::clamp(row, 0, count - 1);
    if (row == position_) return;
    position_ = row;
    if (source_) source_->setCurrentRow(row);
    emit Reposition(row);
}

QVariant DataControl::Bookmark() const { return source_ && position_ >= 0 ? source_->bookmark(position_) : QVariant(); }

void DataControl::setBookmark(const QVariant& bookmark) {
    if (!source_) return;
    const int row = source_->rowOfBookmark(bookmark);
    if (row >= 0) setPosition(row);
}

void DataControl::MoveFirst() { setPosition(0); }
void DataControl::MovePrevious() { setPosition(std::max(0, position_ - 1)); }
void DataControl::MoveNext() { setPosition(position_ + 1); }
void DataControl::MoveLast() { setPosition(source_ ? source_->rowCount() - 1 : -1); }

void DataControl::Refresh() {
    if (!source_) return;
    source_->refresh();
    position_ = -1;
    setPosition(0);
}

}  // namespace orv
