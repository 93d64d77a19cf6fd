#pragma once

#include "platform/component/Persistent.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/Graphic.h"
#include "platform/os/Timer.h"

#include <functional>
#include <memory>


namespace orv::platform::ui {

class TBitmap;

// Holds one picture of any kind (bitmap, JPEG); streams keep its kind and bytes.
class TPicture : public component::TPersistent
{
    ORV_CLASS(TPicture, component::TPersistent)

public:
    TPicture();
    ~TPicture() override;

    TGraphic* Graphic() const { return m_graphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The picture as a bitmap; an empty one is made when there is none.
    TBitmap* Bitmap();
    int Width() const { return m_graphic ? m_graphic->Width() : 0; }
    int Height() const { return m_graphic ? m_graphic->Height() : 0; }
    // By extension: .jpg/.jpeg as JPEG, .bmp/.png as bitmap; others raise.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    void Assign(const component::TPersistent* source) override;
    void DefineProperties(component::TFiler& filer) override;

    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
    std::unique_ptr<TGraphic> m_graphic;
};

class TImage : public TControl
{
    ORV_CLASS(TImage, TControl)

public:
    explicit TImage(component::TComponent* owner);
    ~TImage() override;

    TPicture* Picture() const { return m_picture.get(); }
    void SetPicture(TPicture* picture);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool v);
    bool Center() const { return m_center; }
    void SetCenter(bool v);
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool v);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);

private:
    std::unique_ptr<TPicture> m_picture;
    bool m_stretch = false;
    bool m_center = false;
    bool m_proportional = false;
    bool m_transparent = false;
};

// A surface the program draws on in OnPaint through Canvas.
class TPaintBox : public TControl
{
    ORV_CLASS(TPaintBox, TControl)

public:
    explicit TPaintBox(component::TComponent* owner);
    ~TPaintBox() override;
    // Valid while OnPaint runs.
    TCanvas* Canvas() { return &m_canvas; }

    component::TNotifyEvent OnPaint;
    // A drag from a control of this program (a list box's items) over the
    // box: OnDragOver says whether a drop is taken at (x, y), OnDragDrop
    // takes it. Drags from elsewhere are refused.
    component::TEvent<component::TObject*, TControl*, int, int, bool&> OnDragOver;
    component::TEvent<component::TObject*, TControl*, int, int> OnDragDrop;
    // The mouse left the box.
    component::TNotifyEvent OnMouseLeave;

private:
    TCanvas m_canvas;
};

// The timer lives below the window layer; window code keeps its old name.
using os::TTimer;

} // namespace orv::platform::ui
