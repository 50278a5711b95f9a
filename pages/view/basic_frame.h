// The BASIC values frame of the quick view: five name/value pairs for the
// quantities the user chose. The quick view writes the names; this frame
// fills the values of one measurement, shows "N/A" for a quantity the
// instrument lacks, names "LUX" or "Lv" by the kind of the measurement it
// shows (without one, by the page's naming) and turns the PFD-custom name
// into a button that opens the band dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class TColumnSetupDialog;
struct TSPTankItem;

class TfrmBasic final : public QWidget {
public:
    explicit TfrmBasic(QWidget* owner = nullptr);
    ~TfrmBasic() override;

    // The five quantity names (missing ones empty), shown as they are with
    // their fonts fitted.
    void SetNames(const QStringList& names);
    // Quantity name i (0..4) as shown last.
    const QString& Name(int i) const { return names_[static_cast<std::size_t>(i)]; }
    // Name fonts fitted, every value "0".
    void Reset();
    // The item's values (none: "0.00000" each) under the names, renamed
    // first for the item's kind of measurement (none: for the page's naming
    // `illuminance`); the item becomes the current one.
    void ShowItem(TSPTankItem* item, bool illuminance);
    // The item's values under the names (none: "0.00000" each), renamed for
    // the item's kind when there is one; the current item stays.
    void ShowValues(const TSPTankItem* item);
    // Point size 18 for names of fewer than 10 characters, else 12; 10 for
    // the PFD-custom name.
    void FitNameFonts();
    // Whether name label i (1..5) is the PFD-custom one.
    bool IsCustomPfdName(int i) const;
    // A click on name label i (1..5): the PFD-custom name opens the band
    // dialog for the current item and then shows the values again in the
    // naming of the last ShowItem; other names do nothing.
    void slNameClick(int i);

    TSPTankItem* CurrentItem() const { return item_; }

    // The column setup of the BASIC panel (the quick view uses it); tests
    // may replace it.
    TColumnSetupDialog& ColumnSetup() { return *columnSetup_; }
    void SetColumnSetup(std::unique_ptr<TColumnSetupDialog> dialog);
    // Opens the PFD-custom band dialog modally for the item; by default the
    // program's shared dialog (PPFDSET), when there is one.
    std::function<void(TSPTankItem* item)> EditBand;

    std::array<QLabel*, 5> slName{};
    std::array<QLabel*, 5> slValue{};
    std::array<QFrame*, 5> sPanel{};  // sPanel11..sPanel15

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The names renamed for the naming and shown (the PFD-custom one with
    // its band).
    void showNames(bool illuminance);

    std::array<QString, 5> names_;
    TSPTankItem* item_ = nullptr;
    bool illuminance_ = true;
    std::unique_ptr<TColumnSetupDialog> columnSetup_;
};
