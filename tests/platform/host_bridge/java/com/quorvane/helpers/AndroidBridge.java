package com.quorvane.helpers;

/**
 * Test stand-in of the host's helper class: the static methods the native side calls,
 * each recording its arguments in static fields that the tests read back through JNI.
 */
public final class AndroidBridge {
    public static String lastPageView;
    public static int lastPageViewCodePoints;
    public static int lastPageViewLength;
    public static Thread lastPageViewThread;
    public static String lastPNSUserId;
    public static String lastEventCategory;
    public static String lastEventAction;
    public static String lastEventLabel;
    public static int lastEventValue;
    public static int trackEventCalls;
    public static int trackEventValueCalls;

    private AndroidBridge() {}

    public static void TrackPageView(String name) {
        lastPageView = name;
        lastPageViewCodePoints = name == null ? -1 : name.codePointCount(0, name.length());
        lastPageViewLength = name == null ? -1 : name.length();
        lastPageViewThread = Thread.currentThread();
    }

    public static void SetPNSUserId(String id) {
        lastPNSUserId = id;
    }

    public static void TrackEvent(String category, String action, String label) {
        lastEventCategory = category;
        lastEventAction = action;
        lastEventLabel = label;
        trackEventCalls++;
    }

    public static void TrackEvent(String category, String action, String label, int value) {
        lastEventCategory = category;
        lastEventAction = action;
        lastEventLabel = label;
        lastEventValue = value;
        trackEventValueCalls++;
    }

    /** Throws, to check that the bridge clears an exception a Java call leaves behind. */
    public static void Fail() {
        throw new IllegalStateException("stand-in failure");
    }

    public static void reset() {
        lastPageView = null;
        lastPageViewCodePoints = 0;
        lastPageViewLength = 0;
        lastPageViewThread = null;
        lastPNSUserId = null;
        lastEventCategory = null;
        lastEventAction = null;
        lastEventLabel = null;
        lastEventValue = 0;
        trackEventCalls = 0;
        trackEventValueCalls = 0;
    }
}
