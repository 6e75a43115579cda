// Blur of a sprite's texture, drawn through the sprite vertex shader that
// passes the vertex colour and texture coordinate.
//   resolution: the texture's size in pixels, so that offsets are in pixels
//   blurRadius: the blur radius in pixels (0 draws the texture unblurred)
//   sampleNum:  samples on each side of the centre along each axis (1 to 8)
// The taps form a square grid weighted by a tent, heaviest at the centre.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D CC_Texture0;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

const int MAX_SIDE = 8;

vec4 blurAt(vec2 p)
{
    float n = floor(clamp(sampleNum, 1.0, float(MAX_SIDE)));
    if (blurRadius <= 0.0 || resolution.x <= 0.0 || resolution.y <= 0.0)
        return texture2D(CC_Texture0, p);

    vec2 texel = vec2(1.0) / resolution;
    float stepPx = blurRadius / n;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -MAX_SIDE; i <= MAX_SIDE; ++i)
    {
        float fi = float(i);
        if (abs(fi) > n)
            continue;
        for (int j = -MAX_SIDE; j <= MAX_SIDE; ++j)
        {
            float fj = float(j);
            if (abs(fj) > n)
                continue;
            float weight = (n + 1.0 - abs(fi)) * (n + 1.0 - abs(fj));
            vec2 offset = vec2(fi, fj) * stepPx * texel;
            sum += texture2D(CC_Texture0, p + offset) * weight;
            total += weight;
        }
    }
    return sum / total;
}

void main()
{
    gl_FragColor = blurAt(v_texCoord) * v_fragmentColor;
}
