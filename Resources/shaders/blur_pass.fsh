// One pass of the two-pass blur of a sprite's texture, drawn through the sprite vertex
// shader that passes the vertex colour and texture coordinate.
//   resolution: the texture's size in pixels, so that offsets are in pixels
//   blurRadius: the blur radius in pixels (0 draws the texture unblurred)
//   sampleNum:  samples on each side of the centre (1 to 8)
//   direction:  (1, 0) for the pass across, (0, 1) for the pass down
// The taps are weighted by a tent, heaviest at the centre. "blur.fsh" weights its square grid
// by the product of one such tent across and one down, so the pass across followed by the
// pass down gives its picture with 2 × (2n + 1) taps a pixel in place of (2n + 1)².
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D CC_Texture0;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
uniform vec2 direction;

const int MAX_SIDE = 8;

vec4 blurAt(vec2 p)
{
    float n = floor(clamp(sampleNum, 1.0, float(MAX_SIDE)));
    if (blurRadius <= 0.0 || resolution.x <= 0.0 || resolution.y <= 0.0)
        return texture2D(CC_Texture0, p);

    vec2 along = direction * (blurRadius / n) / resolution;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    // Runs from -n to n and leaves the loop there, so no tap is spent on skipped steps.
    for (int k = 0; k <= 2 * MAX_SIDE; ++k)
    {
        float fk = float(k) - n;
        if (fk > n)
            break;
        float weight = n + 1.0 - abs(fk);
        sum += texture2D(CC_Texture0, p + along * fk) * weight;
        total += weight;
    }
    return sum / total;
}

void main()
{
    gl_FragColor = blurAt(v_texCoord) * v_fragmentColor;
}
