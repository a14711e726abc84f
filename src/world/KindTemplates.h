#pragma once
// Template values of the kinds with classes of their own (shooters, support, bosses, bee,
// bomber, pet) and the templates they copy while playing.

class Entity;
class SkeletonAnimator;

// Sets the editor values of a freshly built "Entity/<TYPE>" whose class is one of those kinds:
// launch points, projectiles, sleep marker, level skeletons, web, blast, pet anchor values.
void ConfigureOwnClassKind(Entity* entity, SkeletonAnimator* body);
// The projectiles ("Projectile/Arrow", "/Bolt", "/Fire", "/PetFire") and the falling star of
// the star strike ("Effect/StarStrike").
void RegisterKindTemplates();
