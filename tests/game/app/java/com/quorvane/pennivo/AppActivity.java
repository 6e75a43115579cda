package com.quorvane.pennivo;

/**
 * Test stand-in of the host activity: its static picker entry records that the native side
 * asked to open the picker.
 */
public final class AppActivity {
    public static int openImageCalls;

    private AppActivity() {}

    public static void openImage() {
        openImageCalls++;
    }

    public static void reset() {
        openImageCalls = 0;
    }
}
