#pragma once

namespace engine {

/// Built-in shader sources (GLSL ES 1.00), using the names `GLProgram` documents.

/// Vertex shader for world-space positions: applies only the projection (sprites, labels).
extern const char* const ccPositionTextureColor_noMVP_vert;
/// Vertex shader that also applies a model-view matrix `u_modelView`.
extern const char* const ccPositionTextureColor_vert;
/// Fragment shader: the texture times the vertex colour.
extern const char* const ccPositionTextureColor_frag;
/// Vertex and fragment shaders of untextured coloured geometry (draw nodes).
extern const char* const ccPositionColor_vert;
extern const char* const ccPositionColor_frag;

}  // namespace engine
