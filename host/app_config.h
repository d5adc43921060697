// The host's fixed settings: names, window geometry, resource paths and the link allow-list.
#ifndef VARKEL_HOST_APP_CONFIG_H_
#define VARKEL_HOST_APP_CONFIG_H_

#include <array>
#include <string_view>

namespace varkel::host {

inline constexpr std::string_view kProductName = "VoduvaRarari";
// The build passes the project's version, so the program and its files never disagree.
inline constexpr std::string_view kProductVersion = VARKEL_VERSION;
inline constexpr std::string_view kApplicationId = "app.voduvararari.VoduvaRarari";
// Folder name under the user's XDG data and cache directories and under share/.
inline constexpr std::string_view kDataFolder = "voduvararari";

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr int kWindowWidth = 1440;
inline constexpr int kWindowHeight = 900;
inline constexpr int kWindowMinWidth = 1024;
inline constexpr int kWindowMinHeight = 640;

// The page is served under this origin; navigation never leaves it.
inline constexpr std::string_view kPageScheme = "app";
inline constexpr std::string_view kPageOrigin = "app://main";
inline constexpr std::string_view kPageStartUri = "app://main/index.html";

inline constexpr std::string_view kManualPath = "manual/VoduvaRarari-Manual.pdf";
inline constexpr std::string_view kResourceDirEnv = "VARKEL_RESOURCE_DIR";

inline constexpr std::array<std::string_view, 2> kAllowedLinkPrefixes = {
    "https://wa.me/",
    "https://voduvararari.app",
};

inline constexpr std::string_view kWindowFailure = "no pude abrir la ventana de VoduvaRarari";

}  // namespace varkel::host

#endif  // VARKEL_HOST_APP_CONFIG_H_
