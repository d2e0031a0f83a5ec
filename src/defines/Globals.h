#pragma once

// Shared helpers of the game's definitions.
#include "defines/MaterialTypes.h"

namespace qv::tarn::globalDefines {

class Globals {
public:
    // The price of a series of the category: 1000 for Gorgeous, 750 for Epic, 500 else.
    static ShopPrice GetCategoryPrize(MaterialTypes type) {
        switch (type) {
        case MaterialTypes::Gorgeous:
            return ShopPrice::GorgeousPrice;
        case MaterialTypes::Epic:
            return ShopPrice::EpicPrice;
        default:
            return ShopPrice::DefaultPrice;
        }
    }
};

} // namespace qv::tarn::globalDefines
