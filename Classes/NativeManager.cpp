/*
 * Forwards page views, events and the push user id to the JNI bridge, and turns an arriving push
 * notification into a games request to ApiManager.
 */
#include "NativeManager.h"

#include "ApiManager.h"
#include "JNIBridge.h"

void NativeManager::trackPageView(const char* name) { JNITrackPageView(name); }

void NativeManager::trackEvent(const char* first, const char* second, const char* third, int value) {
    // Zero counts as a real value: 0 reaches the overload with the int, -1 the one without.
    if (value < 0) {
        JNITrackEvent(first, second, third);
    } else {
        JNITrackEventValue(first, second, third, value);
    }
}

void NativeManager::setPNSUserId(const char* id) { JNISetPNSUserId(id); }

void NativeManager::didReceivePushNotification(const char* /*message*/) { ApiManager::getInstance()->getGames(1, true); }

void NativeManager::setCustomVariable(const char* /*name*/, const char* /*value*/, int /*scope*/) {}
void NativeManager::startAnalyticsSession() {}
void NativeManager::stopAnalyticsSession() {}
void NativeManager::openUrl(const char* /*url*/, const char* /*title*/) {}
void NativeManager::sendMailWithMessage(const char* /*message*/) {}
