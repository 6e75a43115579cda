#pragma once

/// The static facade to the Android host's Java side: page views, analytics events, the
/// push-notification user id and the push-notification entry. Each call goes through the
/// exported JNI* entry points (JNIBridge.h); without the host's helper class the calls
/// return quietly. Main thread only; null texts are taken as "".
class NativeManager {
public:
    /// Reports a page view ("Home", "Shop/Detail/%s" …).
    static void trackPageView(const char* name);
    /// Reports an event: value below 0 sends the three texts only, 0 or more the value too.
    static void trackEvent(const char* first, const char* second, const char* third, int value);
    /// Hands the push service the user id (a decimal text, "" after a log-out).
    static void setPNSUserId(const char* id);
    /// A push notification arrived: forces page 1 of the games list. The message is not read.
    static void didReceivePushNotification(const char* message);

    /// Kept for the host's analytics interface; they do nothing.
    static void setCustomVariable(const char* name, const char* value, int scope);
    static void startAnalyticsSession();
    static void stopAnalyticsSession();
    static void openUrl(const char* url, const char* title);
    static void sendMailWithMessage(const char* message);

    NativeManager() = delete;
};
