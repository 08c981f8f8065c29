#pragma once
// The two image views of a project and the vektor of a pair each one shows.

#include "model/radavektoru.h"

namespace zeltra {

enum class View { Start, End };

inline vektor& ViewVektor(RadaVektoru& pair, View view) {
    return view == View::Start ? pair.StartVec : pair.EndVec;
}

}  // namespace zeltra
