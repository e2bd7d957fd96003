#pragma once

#include <QLatin1String>

namespace zv {

// The object names of the form controls that operator rights can withhold. Forms name their controls
// with these, the rights catalogue lists them, and the services that act for an operator check them,
// so the three cannot drift apart.
namespace controls {
inline constexpr QLatin1String btnAdd{"btnAdd"};
inline constexpr QLatin1String btnMod{"btnMod"};
inline constexpr QLatin1String btnDel{"btnDel"};
inline constexpr QLatin1String btnView{"btnView"};
inline constexpr QLatin1String btnExcel{"btnExcel"};
inline constexpr QLatin1String btnPrint{"btnPrint"};
inline constexpr QLatin1String btnSh{"btnSh"};              // audit
inline constexpr QLatin1String btnNoSh{"btnNoSh"};          // reverse audit
inline constexpr QLatin1String BitBtn1{"BitBtn1"};          // master-data lists: mnemonic codes
inline constexpr QLatin1String BitBtn2{"BitBtn2"};          // goods list: barcode labels
inline constexpr QLatin1String ToolButton1{"ToolButton1"};  // advances: audit; balances: recount
inline constexpr QLatin1String ToolButton2{"ToolButton2"};  // advances: reverse audit
inline constexpr QLatin1String btnSave{"btnSave"};
inline constexpr QLatin1String btnSelectAll{"btnSelectAll"};
inline constexpr QLatin1String btnClean{"btnClean"};
inline constexpr QLatin1String btn1{"btn1"};  // goods dialog: change the code
inline constexpr QLatin1String N19{"N19"};    // purchase and sales lists: update the invoice number
}  // namespace controls

}  // namespace zv
