#pragma once

#include "platform/component/Component.h"
#include "platform/ui/Bitmap.h"

#include <memory>
#include <vector>

class QPixmap;

namespace orv::platform::ui {

class TCanvas;

// A row of same-sized pictures addressed by index (tree, list, menu and
// tool-bar images). Streams keep the pictures as the extra property
// "Bitmap".
class TCustomImageList : public component::TComponent
{
    ORV_CLASS(TCustomImageList, component::TComponent)

public:
    explicit TCustomImageList(component::TComponent* owner);
    ~TCustomImageList() override;

    int Width() const { return m_width; }
    void SetWidth(int v);
    int Height() const { return m_height; }
    void SetHeight(int v);
    int Count() const { return static_cast<int>(m_images.size()); }

    // Adds a picture (cut or padded to the list's size); returns its index.
    int Add(const TBitmap& image);
    // Pixels of maskColor become transparent.
    int AddMasked(const TBitmap& image, TColor maskColor);
    void Delete(int index);
    void Clear();
    void GetBitmap(int index, TBitmap& bitmap) const;
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

    void DefineProperties(component::TFiler& filer) override;
    void Assign(const component::TPersistent* source) override;

    // Platform side.
    QPixmap Pixmap(int index) const;

private:
    void CheckIndex(int index) const;
    std::string SaveImages() const;
    void LoadImages(const std::string& data);

    int m_width = 16;
    int m_height = 16;
    std::vector<std::unique_ptr<QImage>> m_images;
};

class TImageList : public TCustomImageList
{
    ORV_CLASS(TImageList, TCustomImageList)

public:
    explicit TImageList(component::TComponent* owner) : TCustomImageList(owner) {}
};

} // namespace orv::platform::ui
