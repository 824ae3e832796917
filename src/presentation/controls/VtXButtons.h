#pragma once

// The library's bit button: the platform's, with an image list and image index kept with it.

#include "Buttons.h"
#include "VtXControls.h"

#include <QPointer>

namespace corvix {

class TVtXBitBtn : public TBitBtn {
    Q_OBJECT
    CORVIX_PUBLISHED(int, ImageIndex)
    CORVIX_PUBLISHED(bool, DoubleBuffered)
    CORVIX_PUBLISHED(bool, ParentDoubleBuffered)
    CORVIX_DEFAULT(ImageIndex, "-1")
    CORVIX_DEFAULT(DoubleBuffered, "False")
    CORVIX_DEFAULT(ParentDoubleBuffered, "True")
public:
    explicit TVtXBitBtn(QWidget* parent = nullptr);

    // Stored only: the glyph is drawn from Glyph.
    TVtXImageList* Images() const { return images_; }
    void SetImages(TVtXImageList* value) { images_ = value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value) { imageIndex_ = value; }
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }
    bool ParentDoubleBuffered() const { return parentDoubleBuffered_; }
    void SetParentDoubleBuffered(bool value) { parentDoubleBuffered_ = value; }

private:
    QPointer<TVtXImageList> images_;
    int imageIndex_ = -1;
    bool doubleBuffered_ = false;
    bool parentDoubleBuffered_ = true;
};

// Registers the button with the form translator.
void RegisterVtXButtons();

}  // namespace corvix
