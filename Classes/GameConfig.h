#pragma once

#include <cstddef>
#include <string>

/// The game's configuration, read from the one settings file the host names (desktop:
/// `--settings FILE`, default the resources' config/settings.json; Android: that file among the
/// resources): the back end's base address, the terms
/// page address, the store's secret and keys, the result-signing secret, the placeholder
/// e-mail domain, the ad-unit ids and the Facebook picture host.
///
/// The file is a JSON object of texts (and one number):
///
///     {"apiBaseUrl": "https://api.example.com/api", "termsUrl": "https://…/terms-and-conditions",
///      "storeSecret": "", "storeGameKey": "", "storeEnvironmentKey": "", "resultSigningSecret": "",
///      "placeholderEmailDomain": "users.invalid", "adBannerUnitId": "", "adFullScreenUnitId": "",
///      "facebookPictureHost": "graph.facebook.com", "imagePickerCommand": "zenity",
///      "encryptionKey": "…", "maxAnswerBytes": 4194304}
///
/// Other members are ignored (the desktop host keeps the plug-in script in the same file).
/// A missing or corrupt file, or a member that is not a text, gives one log line and the
/// safe default: empty secrets, keys, ids and addresses, and "users.invalid" for the domain,
/// so the features that need a value fail cleanly (no "imagePickerCommand": the desktop has no
/// picture picker, and a pick answers null at once). Values are never logged.
/// Process-wide, created on first use. Main thread only.
class GameConfig {
public:
    /// The default placeholder e-mail domain.
    static const char* const kDefaultPlaceholderEmailDomain;

    static GameConfig* getInstance();

    /// Reads the settings file at `path` (a plain file path). True when it was read; false,
    /// with one log line and every value at its default, when it is missing or corrupt.
    bool loadFromFile(const std::string& path);
    /// Takes the settings from a JSON text; `origin` names it in log lines.
    bool loadFromString(const std::string& json, const std::string& origin);
    /// Every value back to its default.
    void resetToDefaults();
    /// A base address that wins over the file's "apiBaseUrl" from now on (the desktop host's
    /// `--api-url`); "" drops it.
    void setApiBaseUrlOverride(const std::string& url);
    /// True after a file or text was read successfully.
    bool isLoaded() const { return _loaded; }

    const std::string& getApiBaseUrl() const { return _apiBaseUrl; }
    /// The terms page, which is also the privacy page.
    const std::string& getTermsUrl() const { return _termsUrl; }
    const std::string& getStoreSecret() const { return _storeSecret; }
    const std::string& getStoreGameKey() const { return _storeGameKey; }
    const std::string& getStoreEnvironmentKey() const { return _storeEnvironmentKey; }
    const std::string& getResultSigningSecret() const { return _resultSigningSecret; }
    const std::string& getPlaceholderEmailDomain() const { return _placeholderEmailDomain; }
    const std::string& getAdBannerUnitId() const { return _adBannerUnitId; }
    const std::string& getAdFullScreenUnitId() const { return _adFullScreenUnitId; }
    const std::string& getFacebookPictureHost() const { return _facebookPictureHost; }
    /// The desktop's file chooser program (a name looked up in PATH, or a path), run without a
    /// shell with zenity's arguments; "" = no picker on the desktop.
    const std::string& getImagePickerCommand() const { return _imagePickerCommand; }
    /// Largest back-end answer accepted, in bytes: "maxAnswerBytes", a whole number from 1 on
    /// (default `kDefaultMaxAnswerBytes`, 4 MiB).
    size_t getMaxAnswerBytes() const { return _maxAnswerBytes; }
    static const size_t kDefaultMaxAnswerBytes;
    /// The three-byte key of `GameUtils::encryptDecrypt`.
    const std::string& getEncryptionKey() const { return _encryptionKey; }

    GameConfig(const GameConfig&) = delete;
    GameConfig& operator=(const GameConfig&) = delete;

private:
    GameConfig();

    /// Points the shared address constants (kBaseApiUrl, kTermsUrl, kPrivacyUrl) at the values.
    void publish();

    bool _loaded = false;
    std::string _apiBaseUrlOverride;
    std::string _apiBaseUrl;
    std::string _termsUrl;
    std::string _storeSecret;
    std::string _storeGameKey;
    std::string _storeEnvironmentKey;
    std::string _resultSigningSecret;
    std::string _placeholderEmailDomain;
    std::string _adBannerUnitId;
    std::string _adFullScreenUnitId;
    std::string _facebookPictureHost;
    std::string _imagePickerCommand;
    std::string _encryptionKey;
    size_t _maxAnswerBytes = 0;
};
