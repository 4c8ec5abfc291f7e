// One triangle that covers the whole target: (−1, −1), (3, −1), (−1, 3). No vertex data.
void main()
{
    float a = ((gl_VertexID & 1) != 0) ? 2.0 : 0.0;
    float b = ((gl_VertexID & 2) != 0) ? 2.0 : 0.0;
    gl_Position = vec4(2.0 * a - 1.0, 2.0 * b - 1.0, 0.0, 1.0);
}
