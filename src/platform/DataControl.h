#pragma once
// The data control: holds the source (record set) that bound grids show, its navigation buttons
// (first, previous, next, last) and a caption used as a count line. Setting a new source makes
// every grid bound to it rebuild its columns and emit OnReliaison.

#include <QVariant>
#include <QWidget>
#include <memory>

class QLabel;
class QToolButton;

namespace orv {

class GridSource;

class DataControl : public QWidget {
    Q_OBJECT
public:
    explicit DataControl(QWidget* parent = nullptr);
    ~DataControl() override;

    // The source, shared with the caller (the window keeps its own reference). nullptr: none.
    void setRecordset(std::shared_ptr<GridSource> source);
    std::shared_ptr<GridSource> Recordset() const { return source_; }

    // The text shown between the buttons.
    QString Caption() const;
    void setCaption(const QString& caption);
    // Height in pixels.
    int Height() const { return height(); }
    void setHeight(int pixels);

    // The current row (0 = first; -1 when none) and its bookmark.
    int Position() const { return position_; }
    void setPosition(int row);
    QVariant Bookmark() const;
    void setBookmark(const QVariant& bookmark);
    // Navigation, as the buttons do.
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();
    // Re-reads the source (requery) and repositions on the first row.
    void Refresh();

signals:
    // A new source was set (the bound grids rebuild on it).
    void RecordsetChanged();
    // The current row changed.
    void Reposition(int row);

private:
    std::shared_ptr<GridSource> source_;
    QLabel* caption_;
    QToolButton* buttons_[4];
    int position_ = -1;
};

}  // namespace orv
