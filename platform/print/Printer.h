#pragma once

// The printers a report can go to: a PDF file, the system's printers, and
// any device a program or test adds. One of them is current.

#include "platform/print/PrintCanvas.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::print {

// Paper of one page, in tenths of a millimetre as page records keep it: the
// paper's own width and height, turned when Landscape.
struct TPaper
{
    int Width = 2100, Height = 2970;
    bool Landscape = false;
    int Bin = 65535;
    bool operator==(const TPaper&) const = default;
};

class TPrintDevice
{
public:
    virtual ~TPrintDevice() = default;
    virtual std::string Name() const = 0;
    // Device pixels per inch.
    virtual double Dpi() const = 0;
    // The unprintable margin at the left and top in tenths of a millimetre.
    virtual void Offsets(const TPaper& paper, int& left, int& top) const;
    // Starts a job whose first page has this paper. Copies are made by the
    // device where it can; a device that cannot makes one.
    virtual void BeginDoc(const std::string& title, int copies, const TPaper& paper) = 0;
    // Starts the next page; its paper may differ from the one before.
    virtual void NewPage(const TPaper& paper) = 0;
    virtual TPrintCanvas& Canvas() = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;
};

// Writes the job into a PDF file: the file named beforehand, else the one
// the user picks; fonts are embedded, texts stay searchable.
class TPdfDevice : public TPrintDevice
{
public:
    TPdfDevice();
    ~TPdfDevice() override;
    // The program's name of the file, as the file dialog gives it.
    std::string FileName;
    std::string Name() const override { return "PDF file"; }
    double Dpi() const override { return 600; }
    void BeginDoc(const std::string& title, int copies, const TPaper& paper) override;
    void NewPage(const TPaper& paper) override;
    TPrintCanvas& Canvas() override;
    void EndDoc() override;
    void Abort() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// A printer of the system, through its print queue.
class TSystemPrinterDevice : public TPrintDevice
{
public:
    explicit TSystemPrinterDevice(std::string name);
    ~TSystemPrinterDevice() override;
    std::string Name() const override { return m_name; }
    double Dpi() const override;
    void Offsets(const TPaper& paper, int& left, int& top) const override;
    void BeginDoc(const std::string& title, int copies, const TPaper& paper) override;
    void NewPage(const TPaper& paper) override;
    TPrintCanvas& Canvas() override;
    void EndDoc() override;
    void Abort() override;

private:
    std::string m_name;
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Prints into page images: a finished job keeps its pages, title and copy
// count. Used where the pages are wanted as pictures, and by tests.
class TImagePrintDevice : public TPrintDevice
{
public:
    explicit TImagePrintDevice(std::string name = "Images", double dpi = 96);
    ~TImagePrintDevice() override;
    std::string Name() const override { return m_name; }
    double Dpi() const override { return m_dpi; }
    void BeginDoc(const std::string& title, int copies, const TPaper& paper) override;
    void NewPage(const TPaper& paper) override;
    TPrintCanvas& Canvas() override;
    void EndDoc() override;
    void Abort() override;

    struct TJob
    {
        std::string Title;
        int Copies = 1;
        bool Aborted = false;
        std::vector<TPaper> Papers;
        std::vector<std::unique_ptr<TPrintImage>> Pages;
    };
    std::vector<TJob> Jobs;

private:
    void StartPage(const TPaper& paper);
    std::string m_name;
    double m_dpi;
    std::unique_ptr<TPrintCanvas> m_canvas;
    bool m_open = false;
};

class TPrinters
{
public:
    static TPrinters& Instance();
    // The PDF file first, then the system's printers; the system's default
    // printer is current when there is one.
    void Refresh();
    int Count() const { return int(m_devices.size()); }
    std::string Name(int index) const;
    int IndexOf(const std::string& name) const;
    int Index() const { return m_index; }
    // Raises for an index outside the list.
    void SetIndex(int index);
    TPrintDevice& Current();
    // Adds a device and makes it current; it replaces one of the same name.
    void Add(std::unique_ptr<TPrintDevice> device);
    TPdfDevice& Pdf();

private:
    TPrinters();
    std::vector<std::unique_ptr<TPrintDevice>> m_devices;
    int m_index = 0;
};

} // namespace orv::platform::print
