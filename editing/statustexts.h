#pragma once
// The status texts that announce the editing states, as the program shows
// them (UTF-8). Most are stored without diacritics and quoted as they are.

#include <string_view>

namespace zeltra::status {

inline constexpr std::string_view kNoImage = "Čekání na načtení počátečního obrázku";
inline constexpr std::string_view kEnterIdle = "Zadavani vektoru, cekani na stisk tlacitka";
inline constexpr std::string_view kEditTool = "Uprava vektoru cekani na stisk tlacitka";
inline constexpr std::string_view kEditIdle = "Uprava vektoru";
inline constexpr std::string_view kDeleteTool = "Zrušení vektoru";
inline constexpr std::string_view kStretch = "Natahovani puvodniho vektoru";
inline constexpr std::string_view kMoveStartP = "Posouvani P";
inline constexpr std::string_view kMoveStartQ = "Posouvani Q";
inline constexpr std::string_view kMoveEndP = "Posouvani nP";
inline constexpr std::string_view kMoveEndQ = "Posouvani nQ";
inline constexpr std::string_view kMoveLine = "Posouvani vektoru";
inline constexpr std::string_view kMoveLineBoth = "Posouvani paru vektoru";

}  // namespace zeltra::status
