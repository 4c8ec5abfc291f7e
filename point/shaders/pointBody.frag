// The glass body of the point. Reads the 32 numbers of a body frame; slots 15, 19, 23 and 27 are
// padding. Writes premultiplied colour with no colour-space conversion.
//
// The target is read back bottom row first, so the image's top row is window row 0: the pixel's
// y downward is gl_FragCoord.y as it stands.

uniform float u[32];

float gmod1(float x, float y) { return x - y * floor(x / y); }
vec2 gmod2(vec2 x, float y) { return x - y * floor(x / y); }
vec3 gmod3(vec3 x, float y) { return x - y * floor(x / y); }

// Smooth step that also takes falling bounds (a > b): then it falls from 1 to 0 as x rises.
// GLSL's smoothstep leaves that case undefined.
float ss(float a, float b, float x)
{
    float k = clamp((x - a) / (b - a), 0.0, 1.0);
    return k * k * (3.0 - 2.0 * k);
}

float eo(float x)
{
    float c = 1.0 - clamp(x, 0.0, 1.0);
    return 1.0 - c * c * c;
}

vec3 perm(vec3 x) { return gmod3(((34.0 * x) + 1.0) * x, 289.0); }

float sn(vec2 v)
{
    const float c1 = 0.211324865405187;
    const float c2 = 0.366025403784439;
    const float c3 = -0.577350269189626;
    const float c4 = 0.024390243902439;
    vec2 i = floor(v + (v.x + v.y) * c2);
    vec2 x0 = v - i + (i.x + i.y) * c1;
    vec2 i1 = (x0.x > x0.y) ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    vec2 x1 = x0 + vec2(c1, c1) - i1;
    vec2 x2 = x0 + vec2(c3, c3);
    i = gmod2(i, 289.0);
    vec3 p = perm(perm(i.y + vec3(0.0, i1.y, 1.0)) + i.x + vec3(0.0, i1.x, 1.0));
    vec3 m = max(0.5 - vec3(dot(x0, x0), dot(x1, x1), dot(x2, x2)), 0.0);
    m = m * m;
    m = m * m;
    vec3 gx = 2.0 * fract(p * c4) - 1.0;
    vec3 h = abs(gx) - 0.5;
    vec3 a0 = gx - floor(gx + 0.5);
    m *= 1.79284291400159 - 0.85373472095314 * (a0 * a0 + h * h);
    vec3 g = vec3(a0.x * x0.x + h.x * x0.y, a0.y * x1.x + h.y * x1.y, a0.z * x2.x + h.z * x2.y);
    return 130.0 * dot(m, g);
}

float fbm(vec2 p)
{
    float s = 0.0;
    float amplitude = 0.55;
    for (int octave = 0; octave < 3; ++octave) {
        s += amplitude * sn(p);
        p = 1.9 * vec2(0.8 * p.x + 0.6 * p.y, -0.6 * p.x + 0.8 * p.y) + vec2(11.7, 11.7);
        amplitude *= 0.42;
    }
    return s;
}

void main()
{
    vec2 C = vec2(u[0], u[1]);
    float R = u[2];
    float t = u[3];
    float W = u[4];
    float E = u[5];
    float Al = u[6];
    float S = u[7];
    float Co = u[8];
    float H = u[9];
    float B = u[10];
    float Wk = u[11];
    float L = u[12];
    float F = u[13];
    float Ac = u[14];
    vec3 A1 = vec3(u[16], u[17], u[18]);
    vec3 A2 = vec3(u[20], u[21], u[22]);
    vec3 A3 = vec3(u[24], u[25], u[26]);
    vec4 Cue = vec4(u[28], u[29], u[30], u[31]);
    const vec3 white = vec3(1.0);

    // 1. Disc coordinates, y up, radius 1.
    vec2 pos = gl_FragCoord.xy;
    vec2 p = vec2((pos.x - C.x) / R, (C.y - pos.y) / R);
    float r = length(p);
    float aa = 1.5 / R;

    // 2. Outside.
    if (r > 1.0 + aa) {
        fragColor = vec4(0.0);
        return;
    }

    // 3. Edge mask and sphere height.
    float mask = 1.0 - ss(1.0 - aa, 1.0 + 0.25 * aa, r);
    float z = sqrt(max(1.0 - r * r, 0.0));

    // 4. Glass volume.
    vec2 uv = p * (1.0 - 0.12 * r * r);
    float pool = ss(0.45, -1.0, p.y);
    float z13 = pow(z, 1.3);
    vec3 darkBase = mix(vec3(0.014, 0.016, 0.024), vec3(0.045, 0.05, 0.068), z13);
    vec3 lightBase = mix(vec3(0.03, 0.033, 0.045), vec3(0.09, 0.095, 0.12), z13);
    vec3 base = mix(darkBase, lightBase, L);

    // 5. Embers.
    vec2 w = vec2(fbm(0.75 * uv + vec2(0.018 * t, -0.011 * t)),
                  fbm(0.75 * uv + vec2(4.7 - 0.014 * t, 2.1 + 0.01 * t)));
    float en = 0.5 * fbm(1.15 * uv + 1.25 * w + vec2(0.0, 0.022 * t)) + 0.5;
    float ember = ss(0.46, 0.8, en);
    float emb = ember * (0.12 + 0.88 * pool);
    vec3 offc = base + A3 * pool * pool * 0.16 + mix(A3, A1, ember) * emb * 0.5
        + A2 * ember * ember * ember * pool * 0.3;

    // 6. Gathering energy.
    float ph = fract(0.3 * W);
    float s1 = 0.5 * fbm(uv * 1.1 * exp(1.2 * ph) + vec2(3.0, 3.0)) + 0.5;
    float s2 = 0.5 * fbm(uv * 1.1 * exp(1.2 * fract(ph + 0.5)) + vec2(9.0, 9.0)) + 0.5;
    float wa = 1.0 - abs(2.0 * ph - 1.0);
    float stream = mix(s2, s1, wa);
    float cw = 0.03 + 0.36 * E * E;
    float core = exp(-(r * r) / cw);
    vec3 hot = mix(A2, white, 0.55);
    vec3 energyLight = mix(A3, A1, stream) * ss(0.42, 0.85, stream) * (1.0 - 0.8 * r)
            * (0.3 + 0.7 * E) * Wk * 0.9
        + mix(A1, hot, core * core) * core * E * 1.15
        + A1 * E * E * 0.22 * (1.0 - 0.6 * r)
        + A3 * E * 0.14;
    vec3 offE = offc + energyLight;

    // 7. Alive.
    vec2 q = vec2(fbm(0.6 * uv + vec2(0.04 * t, 0.017 * t)),
                  fbm(0.6 * uv + vec2(3.3 - 0.027 * t, 1.7 + 0.031 * t)));
    float f = 0.5 * fbm(0.8 * uv + 1.45 * q + vec2(0.0, -0.02 * t)) + 0.5;
    float g = 0.5 * fbm(1.05 * uv - q + vec2(7.0 + 0.018 * t, 2.0)) + 0.5;
    vec3 flow = mix(0.7 * mix(A3, A1, 0.4), A1, ss(0.12, 0.78, f));
    flow = mix(flow, A2, 0.85 * ss(0.4, 0.85, g));
    float hi = ss(0.56, 0.86, 0.5 * f + 0.6 * g);
    flow = mix(flow, white, 0.55 * hi * hi);
    flow *= mix(0.5, 1.08, pow(z, 0.7));
    flow += A2 * pool * 0.12 + hot * exp(-(r * r) / 0.3) * 0.14;

    // 8. Hold drain.
    float hon = (H >= 0.001) ? 1.0 : 0.0;
    float lvl = 1.04 - 2.12 * H;
    float wave = hon * (0.028 * sin(6.0 * p.x + 2.4 * t) + 0.014 * sin(13.0 * p.x - 3.3 * t));
    float above = hon * ss(lvl + wave - 0.015, lvl + wave + 0.015, p.y);
    float live = Al * (1.0 - above);
    vec3 col = mix(mix(offE, offc, above), flow, live);
    float ed = (p.y - lvl - wave) / 0.022;
    float edge = exp(-(ed * ed)) * hon * Al * (1.0 - ss(0.93, 0.99, r));
    col += hot * edge * 0.75;

    // 9. Coming alive.
    if (B >= 0.0) {
        float b = B;
        float gth = ss(0.0, 0.12, b) * (1.0 - ss(0.12, 0.32, b));
        col += hot * exp(-(r * r) / 0.035) * gth * 1.3;
        float rb = 1.4 * eo((b - 0.1) / 0.7);
        float lv = (b >= 0.1) ? 1.0 : 0.0;
        float fr = (r - rb) / 0.14;
        float front = exp(-(fr * fr)) * (1.0 - ss(0.45, 1.0, b)) * lv;
        float flood = (1.0 - ss(rb - 0.5, rb, r)) * exp(-2.3 * max(b - 0.2, 0.0)) * lv;
        col += hot * (0.9 * front + 0.5 * flood);
    }

    // 10. Darker edge.
    col *= 1.0 - 0.55 * ss(0.78, 1.0, r) * (1.0 - 0.5 * Al);

    // 11. Glass.
    float fres = pow(1.0 - z, 2.6);
    float lit = max(Al, 0.6 * E);
    col += mix(0.14 * vec3(0.55, 0.6, 0.72), 0.62 * A2, lit) * fres;
    col += white * fres * ss(-0.1, 0.95, p.y) * (0.1 + 0.12 * L);
    float cres = ss(0.76, 0.95, r) * (1.0 - ss(0.95, 0.995, r)) * ss(0.1, -0.85, p.y);
    col += mix(0.32 * A1, mix(A2, white, 0.3), lit) * cres * 0.6;

    // 12. Cue glow on the rim.
    float ang = (r > 0.0001) ? atan(p.y, p.x) : 0.0;
    float da = abs(gmod1(ang - Ac + 3.14159265, 6.2831853) - 3.14159265);
    col += Cue.rgb * exp(-(da * da) / 0.1) * (1.3 * fres + 0.9 * cres) * Cue.a;

    // 13. Specular highlight, screened over the clamped colour.
    vec2 hp = p - vec2(-0.36, 0.47);
    hp = vec2(0.8 * hp.x - 0.6 * hp.y, 0.6 * hp.x + 0.8 * hp.y);
    float soft = exp(-(5.0 * hp.x * hp.x + 14.0 * hp.y * hp.y));
    float sharp = exp(-(55.0 * hp.x * hp.x + 150.0 * hp.y * hp.y));
    float sp = soft * (0.1 + 0.08 * Al) + sharp * (0.5 + 0.3 * Al);
    col = 1.0 - (1.0 - clamp(col, 0.0, 1.0)) * (1.0 - sp);

    // 14. Flash.
    col += A2 * F * 0.25 * (1.0 - 0.6 * r);

    // 15. Cool.
    float lum = 0.299 * col.r + 0.587 * col.g + 0.114 * col.b;
    col = mix(col, lum * vec3(0.94, 0.97, 1.04), 0.85 * Co);
    col *= 1.0 - 0.2 * Co;
    col = clamp(col, 0.0, 1.0);

    // 16. Empty shell: a fine ring and, on a dark appearance, the highlight.
    float hair = 1.0 - ss(0.0, 1.4 / R, abs(r - (1.0 - 1.2 / R)));
    float ea = clamp(0.42 * hair + 0.08 * fres + (0.32 * sharp + 0.035 * soft) * (1.0 - L) + 0.03,
                     0.0, 1.0);
    vec3 ec = mix(white, vec3(0.08, 0.09, 0.11), L);

    // 17. Output.
    vec4 o = mix(vec4(ec * ea, ea), vec4(col, 1.0), S);
    fragColor = o * mask;
}
