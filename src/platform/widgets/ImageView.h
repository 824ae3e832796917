#pragma once

// A control that shows a picture, optionally centred, keeping its proportions and stretched to
// the control's size (small pictures enlarged, large ones shrunk).

#include <QPixmap>
#include <QWidget>

namespace corvix {

class TImageView : public QWidget {
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return picture_; }
    void SetPicture(const QPixmap& value);
    void ClearPicture() { SetPicture({}); }
    bool Center = true;
    bool Proportional = true;
    bool Stretch = true;
    // Without it the control's background is painted under the picture.
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }
    // Where the picture is drawn in a client area of that size.
    QRect PictureRect(QSize client) const;

signals:
    void Clicked();
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace corvix
