#pragma once

#include "platform/ui/Form.h"

#include <string>

namespace orv::platform::ui {
class TButton;
class TEdit;
class TGroupBox;
class TLabel;
}

namespace orv::core {

// What the About box shows; the main window reads the installation record
// and the connection into it.
struct TAboutInfo
{
    std::string contact;
    std::string phone;
    std::string email;
    std::string databaseFile;
    std::string databaseVersion;
    // The maker of the product: settings of the product.
    std::string developer = "Orvenda";
    std::string developerEmail;
    std::string web;
};

class Tdm;

// The installation record and the connection of a connected session.
TAboutInfo ReadAboutInfo(Tdm& dm);

class TfmAbout : public platform::ui::TForm
{
    ORV_CLASS(TfmAbout, platform::ui::TForm)

public:
    explicit TfmAbout(platform::component::TComponent* owner);

    platform::ui::TLabel* lbProduct;
    platform::ui::TLabel* lbVersion;
    platform::ui::TEdit* edContact;
    platform::ui::TEdit* edPhone;
    platform::ui::TEdit* edEmail;
    platform::ui::TEdit* edFile;
    platform::ui::TEdit* edDBVersion;
    platform::ui::TEdit* edDeveloper;
    platform::ui::TEdit* edDevEmail;
    platform::ui::TEdit* edWeb;
    platform::ui::TButton* btClose;

    void Fill(const TAboutInfo& info);
    // Modal; the box is freed afterwards.
    static void Execute(const TAboutInfo& info);
};

} // namespace orv::core
