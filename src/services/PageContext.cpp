/*
 * Maps a column's number format to the matching display pattern from the settings;
 * NumberFormat::None leaves the switch and gives an empty pattern.
 */
#include "services/PageContext.h"

namespace zv {

QString numberPattern(NumberFormat format, const settings::Values& settings) {
    switch (format) {
        case NumberFormat::Price:
            return settings.PriceSet;
        case NumberFormat::Count:
            return settings.CountSet;
        case NumberFormat::Money:
            return settings.MoneySet;
        case NumberFormat::None:
            break;
    }
    return {};
}

}  // namespace zv
