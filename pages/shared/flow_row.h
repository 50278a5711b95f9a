// A row of controls that goes on in a second row (and more) where the room
// is narrower than the controls: each keeps its size hint, none is squeezed
// below the width its caption needs. A row's controls are centred on the
// row's height (those that may grow take it).
#pragma once

#include <QLayout>
#include <QList>

class TFlowRow final : public QLayout {
public:
    explicit TFlowRow(QWidget* parent = nullptr);
    ~TFlowRow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (only measures with `apply` false); the
    // height used.
    int place(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
};
