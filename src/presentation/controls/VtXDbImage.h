#pragma once

// A panel showing the picture whose file name a dataset field holds (the whole name, or only the
// name inside the images folder). A double click or Insert picks another picture, copying it into
// the images folder; Delete clears the field.

#include "Panels.h"
#include "VtXBoundLabel.h"
#include "db/DataSource.h"

#include <QPointer>

#include <memory>

namespace corvix {

class TImageView;
class TVtXDbImageLink;

enum TDbImageLinkEmptyCaptionStyle { csDisplayLabel, csSize, csNone };

// The field link of an image link control: it hands the link's notifications to the control.
class TVtXImageDataLink : public TFieldDataLink {
public:
    explicit TVtXImageDataLink(TVtXDbImageLink* control);
    TVtXDbImageLink* ImageLink() const { return imageLink_; }

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void DataSetChanged() override;

private:
    TVtXDbImageLink* imageLink_;
};

class TVtXDbImageLink : public TVtXBoundControl<TPanel> {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_PUBLISHED(QString, DataField)
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PUBLISHED(QString, ImagesPath)
    Q_PROPERTY(int EmptyCaptionStyle READ EmptyCaptionStyleValue WRITE SetEmptyCaptionStyleValue)
public:
    explicit TVtXDbImageLink(QWidget* parent = nullptr);
    ~TVtXDbImageLink() override;

    TImageView* Image() const { return image_; }
    TVtXImageDataLink* DataLink() const { return dataLink_.get(); }
    TDataSource* DataSource() const { return dataLink_->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return dataLink_->FieldName(); }
    void SetDataField(const QString& value);
    TField* Field() const { return dataLink_->Field(); }
    bool ReadOnly() const { return dataLink_->ReadOnly(); }
    void SetReadOnly(bool value) { dataLink_->SetReadOnly(value); }
    // Stored with a trailing "/"; empty uses the library's default images folder.
    QString ImagesPath() const { return imagesPath_; }
    void SetImagesPath(const QString& value);
    TDbImageLinkEmptyCaptionStyle EmptyCaptionStyle() const { return emptyCaptionStyle_; }
    void SetEmptyCaptionStyle(TDbImageLinkEmptyCaptionStyle value);
    int EmptyCaptionStyleValue() const { return emptyCaptionStyle_; }
    void SetEmptyCaptionStyleValue(int value) { SetEmptyCaptionStyle(TDbImageLinkEmptyCaptionStyle(value)); }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);

    // The file to show: empty without a field text; a full name that exists as it is; otherwise
    // the text inside the images folder, or the text itself without one. A bare name is never
    // looked for in the working folder.
    QString ImageFileName() const;
    // The picture control holds no picture.
    bool isEmpty() const;
    // The text shown without a picture.
    QString EmptyCaption() const;
    // Picks a picture with the picture dialog and writes it into the field; a picture from another
    // folder is copied into the starting folder first.
    void LoadImageFromFile();
    // Writes the file name into the field: only its name with an images folder (refusing a file
    // from another folder), the whole name without.
    void SetImageField(const QString& fileName);
    // Shows the field's picture, or the not-found or empty text.
    void RefreshImage();

    // The library-wide images folder used when a control has none; empty unless set.
    static QString DefaultImagesPath();
    static void SetDefaultImagesPath(const QString& value);

    // The hooks the data link calls.
    virtual void LayoutChanged() {}
    virtual void RecordChanged() {}
    virtual void DataSetChanged() {}
    virtual void ActiveChanged(bool active);
    virtual void EditingChanged() {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void ParentChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString UsedImagesPath() const;
    void ShowEmptyCaption();
    void UpdateHint();
    void ClearPicture();

    TImageView* image_;
    std::unique_ptr<TVtXImageDataLink> dataLink_;
    QString imagesPath_;
    TDbImageLinkEmptyCaptionStyle emptyCaptionStyle_ = csDisplayLabel;
    int borderWidth_ = 4;
};

void RegisterVtXDbImage();

}  // namespace corvix
